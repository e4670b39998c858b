// The four databases of one conversion, and the one-file form the fuzzer
// and its corpus use: the databases in load order (TavikWay.PDB,
// TavikPay.PDB, TavikCat.PDB, TavikDB.PDB), joined by kDatabaseSeparator.
// Splitting stops at the third separator, so the trip database may hold
// the separator's bytes; a database whose part is absent is missing.

#ifndef TAVIK2CSV_TESTING_DATABASE_SET_H_
#define TAVIK2CSV_TESTING_DATABASE_SET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "records/database_names.h"

constexpr char kDatabaseSeparator[] = "#TAVIK#";

struct DatabaseSet {
  std::array<std::optional<std::string>, kDatabaseCount> files;
};

DatabaseSet splitDatabaseSet(const std::uint8_t* data, std::size_t size);

// The one-file form of `set`; stops at its first missing database.
std::string joinDatabaseSet(const DatabaseSet& set);

// Reads the four databases of `folder`; a file that cannot be read is missing.
DatabaseSet readDatabaseSet(const std::string& folder);

// Writes each database of `set` into `folder` (made if it is not there)
// under its name, after removing all four, so that a database the set
// lacks is missing there. Returns false when one cannot be written.
bool writeDatabaseSet(const std::string& folder, const DatabaseSet& set);

// The three reference lists of `set`, the trip database missing.
DatabaseSet listsOf(const DatabaseSet& set);

#endif  // TAVIK2CSV_TESTING_DATABASE_SET_H_
