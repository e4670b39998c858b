// The formats of this build, each in one entry: what the command line,
// the usage, the messages, the run, the web page and the fuzz check know
// of it. A format is added here, with its writer (trip_writer.h) and its
// texts in the message table.

#ifndef TAVIK2CSV_CSVEXPORT_OUTPUT_FORMATS_H_
#define TAVIK2CSV_CSVEXPORT_OUTPUT_FORMATS_H_

#include <cstddef>

#include "csvexport/output_format.h"
#include "csvexport/trip_writer.h"
#include "platform/native_text.h"

// A text of the message table, in the bytes the program writes.
struct MessageText {
  const char* bytes;
  std::size_t length;
};

// The longest of a format's messages, so that every message around them
// can be checked to fit when compiled.
constexpr std::size_t kFormatMessageCapacity = 64;
// The longest name of a file a format writes by default, its zero byte
// included.
constexpr std::size_t kDefaultFileCapacity = 16;

struct OutputFormatEntry {
  OutputFormat format;
  const char* name;          // its -f: word (any letter case), and its name everywhere
  const char* otherName;     // another -f: word for it, or null
  const char* defaultFile;   // the file written when -o: names none, in ASCII
  MessageText usage;         // its lines of --help
  MessageText cannotCreate;  // "<file> ファイルを作成できません。"
  MessageText cannotWrite;   // "<file> ファイルに書き込めません。"
  const TripWriter* writer;
};

// A list of formats, for a range-based for.
struct OutputFormatList {
  const OutputFormatEntry* entries;
  int count;
  const OutputFormatEntry* begin() const { return entries; }
  const OutputFormatEntry* end() const { return entries + count; }
};

// Every format of this build, in the order --help lists them.
OutputFormatList outputFormats();

// The format of a run whose command line names none.
constexpr OutputFormat kDefaultFormat = OutputFormat::sjis;

// What follows the argument of a refused -f:, naming this build's formats.
MessageText unknownFormatText();

// The entry of `format`, which this build has.
const OutputFormatEntry& outputFormat(OutputFormat format);

// The entry whose -f: word `word` is, in any letter case of A-Z, or null.
const OutputFormatEntry* formatNamed(const NativeChar* word);

#endif  // TAVIK2CSV_CSVEXPORT_OUTPUT_FORMATS_H_
