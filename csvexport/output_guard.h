// The guard that keeps the CSV file from ever taking a database's place.
// It runs before the CSV file is created, and looks at files, not at how
// their paths are spelled.

#ifndef TAVIK2CSV_CSVEXPORT_OUTPUT_GUARD_H_
#define TAVIK2CSV_CSVEXPORT_OUTPUT_GUARD_H_

#include "csvexport/database_names.h"
#include "platform/native_text.h"

// Whether the CSV file must not be written to `outputPath`, because
//  - the file it would create or replace is named like one of the four
//    databases, ignoring the letter case of A-Z, in whatever folder, existing
//    or not (on POSIX the name a symbolic link leads to; on Windows the name
//    as Windows stores it, without trailing dots and blanks);
//  - or it exists and is the same file as one of `databasePaths` (null
//    where a database's path could not be made, which might be any file);
//  - or whether it is cannot be told, for any reason but the output not
//    existing yet or being a device (Windows' NUL), which is no database.
bool outputMayReplaceDatabase(const NativeChar* outputPath,
                              const NativeChar* const (&databasePaths)[kDatabaseCount]);

#endif  // TAVIK2CSV_CSVEXPORT_OUTPUT_GUARD_H_
