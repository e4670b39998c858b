// What writes the trips in one output format (output_format.h): the run
// opens the output, calls begin, loads the three reference lists and calls
// prepare, checks every trip and calls writeTrips, and then puts the file
// in place, or abandons it if anything failed. Each writer keeps what it
// prepares in static storage: the program runs one conversion at a time.

#ifndef TAVIK2CSV_CSVEXPORT_TRIP_WRITER_H_
#define TAVIK2CSV_CSVEXPORT_TRIP_WRITER_H_

#include "csvexport/csv_output.h"
#include "palmdb/database_file.h"
#include "palmdb/palm_database_reader.h"
#include "records/lookup_list.h"
#include "records/trip_record.h"

// The three reference lists as loaded, in load order. They stay in place
// until the trips are written.
struct LoadedLists {
  const LookupList* means;
  const LookupList* payments;
  const LookupList* categories;
};

// The trip database with every record checked (checkTripRecord), to be
// viewed again one by one as the rows are written.
struct CheckedTrips {
  DatabaseFile* database;
  const RecordOffsetList* offsets;
  const TripLayout* layouts;
};

struct TripWriter {
  // Writes what comes before the rows into `output`, just opened.
  void (*begin)(CsvOutput* output);
  // Prepares the names of `lists` for the rows.
  void (*prepare)(const LoadedLists& lists);
  // Views every trip again and writes its row, through `output`. Returns
  // the first status that is not ok (the database changed since it was
  // checked, or a text is too long), and sets *failed when the format's
  // own writing failed, which the run tells as a failed write.
  DatabaseStatus (*writeTrips)(const CheckedTrips& trips, CsvOutput* output, bool* failed);
};

#endif  // TAVIK2CSV_CSVEXPORT_TRIP_WRITER_H_
