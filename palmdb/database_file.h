// A database file opened for reading. Its size is taken once, when it is
// opened, and every read names an absolute offset that is checked against
// that size first, so nothing is ever read past the end of the file.

#ifndef TAVIK2CSV_PALMDB_DATABASE_FILE_H_
#define TAVIK2CSV_PALMDB_DATABASE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct DatabaseFile {
  std::FILE* file;
  std::uint64_t size;
};

// Opens `path` for reading without translation. Returns false, and leaves
// `database` closed, when the path cannot be opened or does not name a
// regular file (a directory in a database's place cannot be opened).
bool openDatabaseFile(const char* path, DatabaseFile* database);

// Closes a file opened by openDatabaseFile; a closed one is left alone.
void closeDatabaseFile(DatabaseFile* database);

// Reads exactly `length` bytes at `offset` into `buffer`. Returns false,
// without reading, when the bytes do not all lie inside the file, and
// when the seek or the read fails.
bool readDatabaseBytes(const DatabaseFile& database, std::uint64_t offset, unsigned char* buffer,
                       std::size_t length);

#endif  // TAVIK2CSV_PALMDB_DATABASE_FILE_H_
