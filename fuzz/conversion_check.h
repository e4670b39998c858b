// Runs one whole conversion in process and checks what it did against a
// model of the formats written independently of the converter: which
// message the run must print, and the exact bytes of its CSV file.
// Shared by the fuzz target, the damage sweeps and the corpus replay.

#ifndef TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
#define TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_

#include <string>

#include "tools/database_set.h"

struct ExpectedOutcome {
  bool success;
  std::string message;  // the exact console bytes
  std::string csv;      // the exact bytes of the CSV file; the header line alone after a failure
};

// What converting `set` must give.
ExpectedOutcome expectedOutcome(const DatabaseSet& set);

// Writes `set` into `folder` (replacing whatever an earlier call left
// there), converts it into `folder`/out.csv, and returns "" when the run
// kept every promise, else what it broke: exactly the expected message;
// status 0 exactly on success; the databases unchanged; the CSV file
// exactly the expected bytes (the header line alone after a failure), else
// the offset and line where it first differs and a few bytes of each side.
std::string convertAndCheck(const DatabaseSet& set, const std::string& folder);

#endif  // TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
