// One conversion: the four databases of the travel-expense application in,
// one CSV file out, one console message.
//
// The run looks at every database's path, then at the CSV file's place,
// creates a new file beside it (platform/output_file.h) and writes its
// header line, loads the three reference lists in the order means of
// transport ("TavikWay.PDB"), payment methods ("TavikPay.PDB"), categories
// ("TavikCat.PDB"), reads and checks every trip record of "TavikDB.PDB",
// then writes one row per trip in record-list order, and renames the new
// file over the CSV file. The first failure ends the run with its message;
// the new file is then removed and the CSV file left as it was. A
// database that changed while it was read is refused. The CSV file is
// never created over one of the databases.

#ifndef TAVIK2CSV_CSVEXPORT_CONVERSION_RUN_H_
#define TAVIK2CSV_CSVEXPORT_CONVERSION_RUN_H_

#include <cstdio>

#include "csvexport/run_system.h"
#include "platform/native_text.h"

// Runs what `arguments` (the program name first) ask for, printing its one
// message to `console`: the conversion, the usage or the version, or the
// refusal of a mistyped command line. With "-o:-" the CSV file goes to
// `console` and the message to `errors`. Every step that opens, writes or
// replaces the CSV file, or opens or checks again a database, goes through
// `system` (the program's: systemCalls()). Returns the exit status: 0 on
// success, -1 on failure.
int runConversion(int argumentCount, const NativeChar* const* arguments, std::FILE* console,
                  std::FILE* errors, const RunSystem& system);

#endif  // TAVIK2CSV_CSVEXPORT_CONVERSION_RUN_H_
