// Runs one whole conversion in process and checks what it did against a
// model of the formats written independently of the converter: which
// message the run must print, and the exact bytes of its CSV file, in
// either form. Shared by the fuzz target, the damage sweeps and the corpus
// replay.

#ifndef TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
#define TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_

#include <string>

#include "testing/database_set.h"

// The two forms of the CSV file: the classic Shift_JIS one (no -f:, the
// default) and the standard UTF-8 one (-f:utf8).
enum class CsvForm { classic, utf8 };
constexpr CsvForm kCsvForms[] = {CsvForm::classic, CsvForm::utf8};

// "classic" or "utf8", for messages.
const char* csvFormName(CsvForm form);

struct ExpectedOutcome {
  bool success;
  std::string message;  // the exact console bytes
  std::string csv;      // the exact bytes of the CSV file; empty after a failure, which
                        // leaves the file as it was
};

// What converting `set` into `form` must give. The message is the same in
// both forms.
ExpectedOutcome expectedOutcome(const DatabaseSet& set, CsvForm form);

// A write to the CSV file made to fail, through the run's test seam: the
// `at`-th write of the run (0: none), once, or with `lasting` that one and
// every later one, as on a disk that stays full.
struct WriteFailure {
  int at;
  bool lasting;
};

// Writes `set` into `folder` (replacing whatever an earlier call left
// there) beside an earlier out.csv, converts it into `folder`/out.csv in
// `form`, with `failure` if one is given, and returns "" when the run kept
// every promise, else what it broke: exactly the expected message; status
// 0 exactly on success; the databases unchanged; no temporary file left;
// the CSV file exactly the expected bytes (the earlier out.csv, byte for
// byte, after a failure), else the offset and line where it first differs
// and a few bytes of each side. A write that failed, once or lasting,
// turns success into the write message.
std::string convertAndCheck(const DatabaseSet& set, const std::string& folder, CsvForm form,
                            WriteFailure failure = {0, false});

#endif  // TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
