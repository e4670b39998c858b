#include "bench/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "testing/file_bytes.h"

ProgramRun runProgram(const std::string& commandLine, const std::string& folder) {
  const std::string outputPath = folder + "/run.stdout";
  const std::string errorPath = folder + "/run.stderr";
  // A file size limit (8 MiB in 512-byte blocks; 16 MiB where the shell
  // counts KiB) stops a runaway writer before it fills the disk: no test
  // writes more than a few hundred KiB.
  const int status = std::system(
      ("ulimit -f 16384; " + commandLine + " >" + outputPath + " 2>" + errorPath + " </dev/null")
          .c_str());
  ProgramRun run;
  run.exitStatus = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.standardOutput = readFileBytes(outputPath);
  run.standardError = readFileBytes(errorPath);
  return run;
}
