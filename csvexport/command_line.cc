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
