// The temporary files a run of the converter writes before it renames one
// over its output (platform/output_file.h):
// ".NAME.tavik2csv-PID-RANDOM.tmp", or ".tavik2csv-PID-RANDOM.tmp" when the
// output's NAME makes that too long (RANDOM is 12 hexadecimal digits). A
// name is taken for one when it begins with a dot, holds ".tavik2csv-" and
// ends in ".tmp", so that an older version's ".NAME.tavik2csv-PID.tmp"
// counts too. Every test that runs a conversion can ask whether one was
// left behind.

#ifndef TAVIK2CSV_TESTING_TEMPORARY_FILES_H_
#define TAVIK2CSV_TESTING_TEMPORARY_FILES_H_

#include <string>
#include <vector>

// Whether `name`, a file's name, is that of such a temporary file.
bool isTemporaryOutputName(const std::string& name);

// The paths of such files anywhere under `folder`.
std::vector<std::string> temporaryOutputFiles(const std::string& folder);

#endif  // TAVIK2CSV_TESTING_TEMPORARY_FILES_H_
