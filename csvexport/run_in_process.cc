#include "csvexport/run_in_process.h"

#include <cstdio>

#include "csvexport/conversion_run.h"

RunResult runInProcess(const std::vector<std::string>& arguments, const RunSystem& system) {
  std::vector<const char*> pointers = {"tavik2csv"};
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  std::FILE* console = std::tmpfile();
  RunResult result = {1, ""};
  if (console == nullptr) return result;
  result.status =
      runConversion(static_cast<int>(pointers.size()), pointers.data(), console, stderr, system);
  std::rewind(console);
  char buffer[512];
  std::size_t length;
  while ((length = std::fread(buffer, 1, sizeof buffer, console)) > 0) {
    result.console.append(buffer, length);
  }
  std::fclose(console);
  return result;
}
