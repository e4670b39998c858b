// The harness's command line:
//
//   harness [--rounds=N] [--warmup=N] [--cpu=N] COMMAND...
//
// where each COMMAND is
//
//   -- NAME [--against=OTHER] [--stdout=PATH] PROGRAM [ARGUMENT...]
//
// NAME labels the program in the report. Its ratio is taken against the
// command named OTHER (by default the first command). With --stdout the
// program's standard output is PATH, created or emptied as the program
// starts; otherwise it is /dev/null. A PROGRAM without a '/' is looked up
// in PATH once, before anything is timed. An ARGUMENT cannot be "--".

#ifndef TAVIK2CSV_BENCH_COMMAND_LIST_H_
#define TAVIK2CSV_BENCH_COMMAND_LIST_H_

#include <string>
#include <vector>

struct BenchCommand {
  std::string name;
  std::string stdoutPath;          // empty: /dev/null
  int against = 0;                 // index of the command it is compared with
  std::vector<std::string> words;  // the program, then its arguments
};

struct HarnessSettings {
  int rounds = 1000;
  int warmupRounds = 50;
  int cpu = -1;  // -1: the highest-numbered CPU the harness may run on
  std::vector<BenchCommand> commands;
};

// Reads `arguments` (the program name first) into `settings`. On a bad
// command line returns false with the reason in `error`.
bool parseHarnessArguments(int argumentCount, const char* const* arguments,
                           HarnessSettings* settings, std::string* error);

#endif  // TAVIK2CSV_BENCH_COMMAND_LIST_H_
