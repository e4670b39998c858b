// Runs one whole conversion in process and checks what it did against a
// model of the formats written independently of the converter: which
// message the run must print, and the exact bytes of its CSV file, in
// either form. Shared by the fuzz target, the damage sweeps and the corpus
// replay.

#ifndef TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
#define TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_

#include <string>
#include <vector>

#include "csvexport/output_format.h"
#include "testing/database_set.h"

// The formats checked: every one the build has (csvexport/output_formats.h),
// each run with its -f: word, and the default with no -f: at all. The model
// knows each format's bytes on its own: the Shift_JIS CSV file, the UTF-8
// one, and of the Excel workbook its messages and that it is a zip archive
// (workbook/workbook_test.py reads its cells back).
const std::vector<OutputFormat>& checkedFormats();

// The format's name, for messages.
const char* formatName(OutputFormat format);

struct ExpectedOutcome {
  bool success;
  std::string message;  // the exact console bytes
  std::string csv;      // the exact bytes of the CSV file; empty after a failure, which
                        // leaves the file as it was, and for the workbook
};

// What converting `set` into `form` must give. The message is the same in
// both forms.
ExpectedOutcome expectedOutcome(const DatabaseSet& set, OutputFormat form);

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
std::string convertAndCheck(const DatabaseSet& set, const std::string& folder, OutputFormat form,
                            WriteFailure failure = {0, false});

#endif  // TAVIK2CSV_FUZZ_CONVERSION_CHECK_H_
