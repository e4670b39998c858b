// What a conversion run asks of the system at the steps where a file can
// change under it or a call can fail: opening the CSV file, writing each
// block, putting the finished file in place, and opening and checking
// again each database. The run is given them as one plain struct of
// calls. The program passes systemCalls(), the system's own; a test passes
// calls of its own that hold the run at a step, change files there, fail
// the step, or call on to the system's, so that the run the tests drive is
// the very code the program runs, built once.

#ifndef TAVIK2CSV_CSVEXPORT_RUN_SYSTEM_H_
#define TAVIK2CSV_CSVEXPORT_RUN_SYSTEM_H_

#include <cstddef>

#include "palmdb/database_file.h"
#include "platform/output_file.h"

struct RunSystem {
  void* context;  // given to each output call
  // As openOutputFile (platform/output_file.h), for a place that
  // findOutputPlace found usable.
  bool (*openOutput)(void* context, OutputPlace* place, OutputFile* file);
  // As writeOutputFile: one block of the CSV file.
  bool (*writeOutput)(void* context, OutputFile* file, const char* bytes, std::size_t length);
  // As finishOutputFile: the complete file closed and put in its place.
  bool (*finishOutput)(void* context, OutputPlace* place, OutputFile* file);
  // The databases, opened and checked again after their last read.
  DatabaseAccess databases;
};

// The system's own calls.
const RunSystem& systemCalls();

#endif  // TAVIK2CSV_CSVEXPORT_RUN_SYSTEM_H_
