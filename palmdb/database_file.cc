#include "palmdb/database_file.h"

#include <cstring>

namespace {

// Fills the window from `offset`, which lies inside the file: up to its
// size, or to the file's end. Kept out of line, so that a view the window
// already holds costs only the comparisons before the call.
[[gnu::noinline]] const unsigned char* fillWindow(DatabaseFile* database, std::uint64_t offset) {
  std::size_t fill = kDatabaseWindowSize;
  if (database->size - offset < fill) fill = static_cast<std::size_t>(database->size - offset);
  // The window always ends where the last read stopped: what it holds from
  // `offset` on is kept, and only the rest is read.
  std::size_t kept = 0;
  if (offset >= database->windowStart && offset - database->windowStart < database->windowLength) {
    const std::size_t skipped = static_cast<std::size_t>(offset - database->windowStart);
    kept = database->windowLength - skipped;
    std::memmove(database->window, database->window + skipped, kept);
  }
  database->windowLength = 0;
  const std::uint64_t readStart = offset + kept;
  if (readStart != database->filePosition) {
    // Offsets come from signed 32-bit fields, so they always fit a long.
    database->filePosition = kUnknownFilePosition;
    if (readStart > 0x7FFFFFFFu) return nullptr;
    if (std::fseek(database->file, static_cast<long>(readStart), SEEK_SET) != 0) return nullptr;
  }
  const std::size_t wanted = fill - kept;
  if (std::fread(database->window + kept, 1, wanted, database->file) != wanted) {
    database->filePosition = kUnknownFilePosition;
    return nullptr;
  }
  database->filePosition = readStart + wanted;
  database->windowStart = offset;
  database->windowLength = fill;
  return database->window;
}

bool openThroughSystem(void*, const NativeChar* path, DatabaseFile* database) {
  return openDatabaseFile(path, database);
}

bool unchangedThroughSystem(void*, const DatabaseFile* database) {
  return databaseFileUnchanged(database);
}

bool stillAtThroughSystem(void*, const NativeChar* path, const DatabaseSeen& seen) {
  return databaseStillAt(path, seen);
}

}  // namespace

const DatabaseAccess& systemDatabaseAccess() {
  static const DatabaseAccess calls = {nullptr, openThroughSystem, unchangedThroughSystem,
                                       stillAtThroughSystem};
  return calls;
}

bool openDatabaseFile(const NativeChar* path, DatabaseFile* database) {
  database->file = nullptr;
  database->size = 0;
  database->windowStart = 0;
  database->windowLength = 0;
  database->filePosition = 0;
  database->seen = {};
  database->writerHolds = false;
  // Looked at before opening too, since opening a named pipe would wait
  // for a writer that may never come.
  if (path == nullptr || pathKind(path) != PathKind::regularFile) return false;
  std::FILE* file = openNativeFile(path);
  if (file == nullptr) return false;
  // The version is taken while no program holds the file open for
  // writing, so that no write can be under way when it is: a program
  // still writing it is waited for, a little.
  constexpr int kWriterWaits = 50;
  FileVersion version;
  bool writerHolds = false;
  for (int wait = 0;; ++wait) {
    if (!regularFileVersion(file, &version) || !identifyStream(file, &database->seen.identity)) {
      std::fclose(file);
      return false;
    }
    writerHolds = !noWriterHoldsFile(file);
    if (!writerHolds || wait == kWriterWaits) break;
    pauseBriefly();
  }
  // The window is the buffer; a second one inside the stream would only
  // copy every byte once more.
  std::setvbuf(file, nullptr, _IONBF, 0);
  database->file = file;
  database->size = version.size;
  database->seen.version = version;
  database->writerHolds = writerHolds;
  return true;
}

bool databaseFileUnchanged(const DatabaseFile* database) {
  FileVersion now;
  return database->file != nullptr && !database->writerHolds &&
         regularFileVersion(database->file, &now) && sameFileVersion(now, database->seen.version);
}

bool databaseStillAt(const NativeChar* path, const DatabaseSeen& seen) {
  FileIdentity identity;
  FileVersion version;
  return path != nullptr && regularFileAt(path, &identity, &version) &&
         sameFile(identity, seen.identity) && sameFileVersion(version, seen.version);
}

void closeDatabaseFile(DatabaseFile* database) {
  if (database->file != nullptr) std::fclose(database->file);
  database->file = nullptr;
  database->size = 0;
  database->windowLength = 0;
}

const unsigned char* viewDatabaseBytes(DatabaseFile* database, std::uint64_t offset,
                                       std::size_t length) {
  if (offset > database->size || length > database->size - offset) return nullptr;
  if (length > kDatabaseWindowSize) return nullptr;
  if (offset >= database->windowStart && offset - database->windowStart <= database->windowLength &&
      length <= database->windowLength - (offset - database->windowStart)) {
    return database->window + (offset - database->windowStart);
  }
  return fillWindow(database, offset);
}
