// Test support: one conversion run inside the test process, its console
// kept. Built into the tests alone.

#ifndef TAVIK2CSV_CSVEXPORT_RUN_IN_PROCESS_H_
#define TAVIK2CSV_CSVEXPORT_RUN_IN_PROCESS_H_

#include <string>
#include <vector>

#include "csvexport/run_system.h"

struct RunResult {
  int status;
  std::string console;
};

// Runs the conversion with `arguments` after the program's name, through
// `system` (a test's SeamedSystem, test_seam.h, to step in). The status is
// 1, which no run returns, when no console file can be made.
RunResult runInProcess(const std::vector<std::string>& arguments,
                       const RunSystem& system = systemCalls());

#endif  // TAVIK2CSV_CSVEXPORT_RUN_IN_PROCESS_H_
