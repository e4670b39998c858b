/*
 * Converts a set of databases between its three forms: one joined string, optional byte strings in
 * memory, and files in a folder. A missing database stays distinct from an empty one throughout.
 */
#include "testing/database_set.h"

#include <filesystem>

#include "testing/file_bytes.h"

// "A#TAVIK#B" gives two databases and leaves the others missing; empty input gives one empty
// database.
DatabaseSet splitDatabaseSet(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string separator = kDatabaseSeparator;
  DatabaseSet set;
  std::size_t start = 0;
  for (std::size_t i = 0; i < kDatabaseCount; ++i) {
    const std::size_t end =
        i == kDatabaseCount - 1 ? std::string::npos : input.find(separator, start);
    set.files[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return set;
}

std::string joinDatabaseSet(const DatabaseSet& set) {
  std::string joined;
  // Databases after a gap are dropped, because the joined form cannot mark a missing one in the
  // middle.
  for (std::size_t i = 0; i < kDatabaseCount && set.files[i]; ++i) {
    if (i > 0) joined += kDatabaseSeparator;
    joined += *set.files[i];
  }
  return joined;
}

DatabaseSet readDatabaseSet(const std::string& folder) {
  DatabaseSet set;
  for (std::size_t i = 0; i < kDatabaseCount; ++i) {
    set.files[i] = readFileIfPresent(folder + "/" + kDatabaseFiles[i]);
  }
  return set;
}

bool writeDatabaseSet(const std::string& folder, const DatabaseSet& set) {
  std::error_code ignored;
  // Errors here are ignored; a folder that could not be made shows up as a failed write below.
  std::filesystem::create_directories(folder, ignored);
  for (const char* name : kDatabaseFiles) std::filesystem::remove(folder + "/" + name, ignored);
  for (std::size_t i = 0; i < kDatabaseCount; ++i) {
    if (set.files[i] && !writeFileBytes(folder + "/" + kDatabaseFiles[i], *set.files[i])) {
      return false;
    }
  }
  return true;
}

DatabaseSet listsOf(const DatabaseSet& set) {
  DatabaseSet lists = set;
  lists.files[kTrip].reset();
  return lists;
}
