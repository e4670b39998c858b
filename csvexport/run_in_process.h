// Test support: one conversion run inside the test process, its console
// kept. Built into the tests alone, against whichever copy of the run
// they link (the tests' own has its seams).

#ifndef TAVIK2CSV_CSVEXPORT_RUN_IN_PROCESS_H_
#define TAVIK2CSV_CSVEXPORT_RUN_IN_PROCESS_H_

#include <string>
#include <vector>

struct RunResult {
  int status;
  std::string console;
};

// Runs the conversion with `arguments` after the program's name. The
// status is 1, which no run returns, when no console file can be made.
RunResult runInProcess(const std::vector<std::string>& arguments);

#endif  // TAVIK2CSV_CSVEXPORT_RUN_IN_PROCESS_H_
