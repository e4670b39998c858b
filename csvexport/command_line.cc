#include "csvexport/command_line.h"

#include <cstring>

CommandLine parseCommandLine(int argumentCount, const char* const* arguments) {
  CommandLine commandLine = {"Tavik.csv", ""};
  for (int i = 1; i < argumentCount; ++i) {
    const char* argument = arguments[i];
    if (std::strncmp(argument, "-o:", 3) == 0) commandLine.outputPath = argument + 3;
    if (std::strncmp(argument, "-i:", 3) == 0) commandLine.inputFolder = argument + 3;
  }
  return commandLine;
}

bool pathFits(const char* path) {
  // Looks no further than one byte past the limit, however long `path` is.
  for (std::size_t i = 0; i <= kPathMaxBytes; ++i) {
    if (path[i] == '\0') return true;
  }
  return false;
}
