// The page's way into the converter: one run over the databases the page
// has put into the in-memory file system, exactly as the command line
//
//   tavik2csv -i:/in -o:/out/Tavik.csv -f:FORMAT
//
// would run it (the workbook, -f:xlsx, goes to the same path: its name does
// not go into the file). The page writes the chosen files to /in under the names
// the program looks for, creates /out, calls tavik2csvConvert and reads back
// /out/Tavik.csv and the console message in /out/console.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>

#include "csvexport/conversion_run.h"
#include "csvexport/output_formats.h"
#include "csvexport/run_system.h"
#include "palmdb/database_file.h"
#include "palmdb/palm_database_reader.h"
#include "records/database_names.h"
#include "records/lookup_list.h"
#include "records/trip_record.h"

namespace {

constexpr char kFormatOption[] = "-f:";
// "-f:" and the longest format name the page passes, with room to spare.
constexpr std::size_t kFormatArgumentCapacity = 16;

}  // namespace

// The formats the program writes, in the order it lists them, for the
// page's choice: how many, and each one's name (its -f: word) and the file
// it writes by default, or null for an index out of range.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik2csvFormatCount() { return outputFormats().count; }

extern "C" EMSCRIPTEN_KEEPALIVE const char* tavik2csvFormatName(int index) {
  const OutputFormatList formats = outputFormats();
  return index >= 0 && index < formats.count ? formats.entries[index].name : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tavik2csvFormatFile(int index) {
  const OutputFormatList formats = outputFormats();
  return index >= 0 && index < formats.count ? formats.entries[index].defaultFile : nullptr;
}

// Runs one conversion in `format`, one of the names above. Returns the run's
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
  const int status = runConversion(4, arguments, console, stderr, systemCalls());
  std::fclose(console);
  return status;
}

// What the page needs to read of a database before the run, so that a
// large file is not read whole when the program would look at little of
// it. The program reads a database's record list (the count at byte 76,
// then 8-byte entries from kRecordListStart), refuses a count above its
// database's limit, and reads each record from its offset, at most
// kDatabaseWindowSize bytes of it, stopping at the first record that fails.

// Where the record list starts: the header's length.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik2csvRecordListStart() {
  return static_cast<int>(kRecordListStart);
}

// The length of one entry of the record list.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik2csvRecordEntrySize() {
  return static_cast<int>(kRecordEntrySize);
}

// The most bytes the program reads of one record, from its offset on.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik2csvRecordReadBound() {
  return static_cast<int>(kDatabaseWindowSize);
}

// The most records the program accepts in the database at `index` (in the
// order of kDatabaseFiles), or -1 for an index out of range.
extern "C" EMSCRIPTEN_KEEPALIVE int tavik2csvRecordLimit(int index) {
  if (index < 0 || index >= kDatabaseCount) return -1;
  return index == kTrip ? kTripRecordCapacity : kLookupRecordCapacity;
}
