// The page's way into the converter: one run over the databases the page
// has put into the in-memory file system, exactly as the command line
//
//   tavik2csv -i:/in -o:/out/Tavik.csv -f:FORMAT
//
// would run it. The page writes the chosen files to /in under the names
// the program looks for, creates /out, calls tavik2csvConvert and reads back
// /out/Tavik.csv and the console message in /out/console.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>

#include "csvexport/conversion_run.h"

namespace {

constexpr char kFormatOption[] = "-f:";
// "-f:" and the longest format name the page passes, with room to spare.
constexpr std::size_t kFormatArgumentCapacity = 16;

}  // namespace

// Runs one conversion in `format` ("sjis" or "utf8"). Returns the run's
// exit status (0 or -1), or -2 when the console file cannot be opened or
// the format does not fit; the run does not start then.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik2csvConvert(const char* format) {
  char formatArgument[kFormatArgumentCapacity];
  const std::size_t prefixLength = sizeof kFormatOption - 1;
  const std::size_t formatLength = std::strlen(format);
  if (formatLength >= sizeof formatArgument - prefixLength) return -2;
  std::memcpy(formatArgument, kFormatOption, prefixLength);
  std::memcpy(formatArgument + prefixLength, format, formatLength + 1);

  std::FILE* console = std::fopen("/out/console", "wb");
  if (console == nullptr) return -2;
  const char* const arguments[] = {"tavik2csv", "-i:/in", "-o:/out/Tavik.csv", formatArgument};
  const int status = runConversion(4, arguments, console);
  std::fclose(console);
  return status;
}
