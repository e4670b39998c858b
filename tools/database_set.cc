/*
 * Moves a set of databases between separate files in a folder, a DatabaseSet with one optional
 * slot per file, and a single string with kDatabaseSeparator between them.
 */
#include "tools/database_set.h"

#include "tools/palm_database_builder.h"

DatabaseSet splitDatabaseSet(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string separator = kDatabaseSeparator;
  DatabaseSet set;
  std::size_t start = 0;
  for (int i = 0; i < kDatabaseSetSize; ++i) {
    // The last slot takes all that remains, even further separators; with fewer separators the
    // later slots stay unset.
    const std::size_t end =
        i == kDatabaseSetSize - 1 ? std::string::npos : input.find(separator, start);
    set.files[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return set;
}

std::string joinDatabaseSet(const DatabaseSet& set) {
  std::string joined;
  // Ends at the first unset slot: a file after a gap would come back from splitDatabaseSet in a
  // lower slot.
  for (int i = 0; i < kDatabaseSetSize && set.files[i]; ++i) {
    if (i > 0) joined += kDatabaseSeparator;
    joined += *set.files[i];
  }
  return joined;
}

DatabaseSet readDatabaseSet(const std::string& folder) {
  DatabaseSet set;
  for (int i = 0; i < kDatabaseSetSize; ++i) {
    set.files[i] = readFileIfPresent(folder + "/" + kDatabaseSetFiles[i]);
  }
  return set;
}
