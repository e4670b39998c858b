// Runs one of the benchmark's programs from a test and collects what it
// did.

#ifndef TAVIK2CSV_BENCH_PROGRAM_RUN_H_
#define TAVIK2CSV_BENCH_PROGRAM_RUN_H_

#include <string>

struct ProgramRun {
  int exitStatus;  // -1 when it did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// Runs `commandLine` through the shell, its output collected in files
// inside `folder`, no file it writes larger than a few MiB. The words must
// need no quoting.
ProgramRun runProgram(const std::string& commandLine, const std::string& folder);

#endif  // TAVIK2CSV_BENCH_PROGRAM_RUN_H_
