// Runs one whole conversion in process and checks what it did against a
// model of the formats written independently of the converter: which
// message the run must print, and how many line feeds its CSV file holds.
// Shared by the fuzz target, the damage sweeps and the corpus replay.

#ifndef TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
#define TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_

#include <string>

#include "tools/database_set.h"

struct ExpectedOutcome {
  bool success;
  std::string message;    // the exact console bytes
  std::size_t lineFeeds;  // in the CSV file, after success
};

// What converting `set` must give.
ExpectedOutcome expectedOutcome(const DatabaseSet& set);

// Writes `set` into `folder` (replacing whatever an earlier call left
// there), converts it into `folder`/out.csv, and returns "" when the run
// kept every promise, else what it broke: exactly the expected message;
// status 0 exactly on success; the header line alone after a failure; after
// success the header first, every line feed preceded by a carriage return,
// and the expected number of line feeds; the databases unchanged.
std::string convertAndCheck(const DatabaseSet& set, const std::string& folder);

#endif  // TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
