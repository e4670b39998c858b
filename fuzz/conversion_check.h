// Runs one whole conversion in process and checks what it did against a
// model of the formats written independently of the converter: which
// message the run must print, and the exact bytes of its CSV file, in
// either form. Shared by the fuzz target, the damage sweeps and the corpus
// replay.

#ifndef TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
#define TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_

#include <string>

#include "testing/database_set.h"

// The forms of the output: the classic Shift_JIS CSV file (no -f:, the
// default), the standard UTF-8 one (-f:utf8) and, in a build that has it,
// the Excel workbook (-f:xlsx). The model knows the workbook's messages and
// that it is a zip archive, not its bytes (workbook/workbook_test.py reads
// its cells back).
enum class CsvForm { classic, utf8, workbook };
#ifdef TAVIK2CSV_WORKBOOK
constexpr CsvForm kCsvForms[] = {CsvForm::classic, CsvForm::utf8, CsvForm::workbook};
#else
constexpr CsvForm kCsvForms[] = {CsvForm::classic, CsvForm::utf8};
#endif

// "classic", "utf8" or "workbook", for messages.
const char* csvFormName(CsvForm form);

struct ExpectedOutcome {
  bool success;
  std::string message;  // the exact console bytes
  std::string csv;      // the exact bytes of the CSV file; empty after a failure, which
                        // leaves the file as it was, and for the workbook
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
// and a few bytes of each side; the workbook a whole zip archive (its
// first local header, and its end record closing the file). A write that failed, once or lasting,
// turns success into the write message.
std::string convertAndCheck(const DatabaseSet& set, const std::string& folder, CsvForm form,
                            WriteFailure failure = {0, false});

#endif  // TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
