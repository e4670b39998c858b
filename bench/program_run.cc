#include "bench/program_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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
  run.standardOutput = readFile(outputPath);
  run.standardError = readFile(errorPath);
  return run;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
