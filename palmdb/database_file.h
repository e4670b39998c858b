// A database file opened for reading. Its size is taken once, when it is
// opened, and every read names an absolute offset that is checked against
// that size first, so nothing is ever read past the end of the file. Its
// version (size and times, files.h) is taken then too, so that after the
// last read the caller can tell whether the file changed while it was
// read: another program rewriting it in place, or cutting it short and
// writing it again, would otherwise give rows of no version at all.
//
// A program still writing the file when it is opened (where the system
// tells, see noWriterHoldsFile in files.h) is waited for a little; a file
// it still holds then counts as changed, so it is refused, never read as
// a mix of two versions. What was seen at the opening (the file's identity
// and version, and whether a writer held it) stays after the file is
// closed, so that the four databases can be checked again as one set once
// the last is read.
//
// Reads go through a window: one block of the file held in memory. Records
// usually follow one another, so a whole database is read in a few large
// reads instead of a seek and a read for every field; a record that runs
// past the window's end keeps what the window holds of it, and the file is
// read on from where the last read stopped, with no seek.

#ifndef TAVIK2CSV_PALMDB_DATABASE_FILE_H_
#define TAVIK2CSV_PALMDB_DATABASE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"
#include "platform/native_text.h"

constexpr std::size_t kDatabaseWindowSize = 64 * 1024;
constexpr std::uint64_t kUnknownFilePosition = UINT64_MAX;

// The file a database's path led to when it was opened.
struct DatabaseSeen {
  FileIdentity identity;
  FileVersion version;
};

struct DatabaseFile {
  std::FILE* file;
  std::uint64_t size;
  DatabaseSeen seen;  // as opened
  // Whether another program still held the file open for writing after
  // the wait at the opening.
  bool writerHolds;
  std::uint64_t windowStart;
  std::size_t windowLength;
  // Where the next read from the file starts, or kUnknownFilePosition.
  std::uint64_t filePosition;
  unsigned char window[kDatabaseWindowSize];
};

// Opens `path` for reading without translation. Returns false, and leaves
// `database` closed, when the path cannot be opened or does not name a
// regular file (a directory in a database's place cannot be opened), and
// when `path` is null.
bool openDatabaseFile(const NativeChar* path, DatabaseFile* database);

// Whether the open file is still the version it was when opened: false
// when it changed since, when a writer held it at the opening, or when
// that cannot be told.
bool databaseFileUnchanged(const DatabaseFile* database);

// Whether `path` still leads to the file `seen` at its opening, in that
// same version: false when another file is there now, or none, or it
// changed.
bool databaseStillAt(const NativeChar* path, const DatabaseSeen& seen);

// Closes a file opened by openDatabaseFile; a closed one is left alone.
// `seen` and `writerHolds` keep what the opening found.
void closeDatabaseFile(DatabaseFile* database);

// How a reader reaches its databases: the steps where the system is asked
// for something, opening a database and checking it again after its last
// read, and the paths looked at again once the whole set is read. The
// program passes systemDatabaseAccess(), the calls above; a test passes
// calls of its own that change a file at that step, or fail it, before or
// instead of calling the system's. `context` is given to each call.
struct DatabaseAccess {
  void* context;
  // As openDatabaseFile.
  bool (*open)(void* context, const NativeChar* path, DatabaseFile* database);
  // As databaseFileUnchanged.
  bool (*unchanged)(void* context, const DatabaseFile* database);
  // As databaseStillAt.
  bool (*stillAt)(void* context, const NativeChar* path, const DatabaseSeen& seen);
};

// The system's own calls.
const DatabaseAccess& systemDatabaseAccess();

// The `length` bytes at `offset`, at most kDatabaseWindowSize of them,
// valid until the next call for this file. Returns nullptr, without
// reading, when the bytes do not all lie inside the file, and when the
// seek or the read fails.
const unsigned char* viewDatabaseBytes(DatabaseFile* database, std::uint64_t offset,
                                       std::size_t length);

#endif  // TAVIK2CSV_PALMDB_DATABASE_FILE_H_
