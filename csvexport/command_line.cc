#include "csvexport/command_line.h"

#include <cstring>

#include "text/ascii_case.h"

namespace {

// Sets `format` when `name` is one, and leaves it alone when not.
void readFormat(const char* name, CsvFormat* format) {
  const std::size_t length = std::strlen(name);
  if (equalsIgnoringAsciiCase(name, length, "sjis")) *format = CsvFormat::shiftJis;
  if (equalsIgnoringAsciiCase(name, length, "utf8") ||
      equalsIgnoringAsciiCase(name, length, "utf-8")) {
    *format = CsvFormat::utf8;
  }
}

}  // namespace

CommandLine parseCommandLine(int argumentCount, const char* const* arguments) {
  CommandLine commandLine = {"Tavik.csv", "", CsvFormat::shiftJis};
  for (int i = 1; i < argumentCount; ++i) {
    const char* argument = arguments[i];
    if (std::strncmp(argument, "-o:", 3) == 0) commandLine.outputPath = argument + 3;
    if (std::strncmp(argument, "-i:", 3) == 0) commandLine.inputFolder = argument + 3;
    if (std::strncmp(argument, "-f:", 3) == 0) readFormat(argument + 3, &commandLine.format);
  }
  return commandLine;
}
