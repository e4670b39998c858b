// The guard that keeps the CSV file from ever taking a database's place.
// It runs before the CSV file is created, and looks at files, not at how
// their paths are spelled. It judges the place findOutputPlace found
// (platform/output_file.h), which is what the run then writes: the output
// is written into a new file that is renamed over that name, so the guard
// needs to hold for the name, and the file found there at the time.

#ifndef TAVIK2CSV_CSVEXPORT_OUTPUT_GUARD_H_
#define TAVIK2CSV_CSVEXPORT_OUTPUT_GUARD_H_

#include "platform/native_text.h"
#include "platform/output_file.h"
#include "records/database_names.h"

// Whether the CSV file must not be written to `place`, because
//  - the name it would create or replace is named like one of the four
//    databases, ignoring the letter case of A-Z, in whatever folder, existing
//    or not (on POSIX the name a symbolic link leads to; on Windows the name
//    as Windows stores it, without trailing dots and blanks);
//  - or a file is there and it is the same file as one of `databasePaths`
//    (null where a database's path could not be made, which might be any
//    file); a device (/dev/null, Windows' NUL) or a named pipe is no
//    database;
//  - or whether it is cannot be told.
bool outputMayReplaceDatabase(const OutputPlace& place,
                              const NativeChar* const (&databasePaths)[kDatabaseCount]);

#endif  // TAVIK2CSV_CSVEXPORT_OUTPUT_GUARD_H_
