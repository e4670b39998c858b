#include "csvexport/usage.h"

#include "csvexport/output_formats.h"
#include "messages/message_texts.h"
#include "platform/console.h"
#include "tavik2csv_version.h"

namespace {

// Lines end as this system's text files do: CR LF on Windows.
constexpr const char* kLineEnd = kNativeWindows ? "\r\n" : "\n";
constexpr std::size_t kLineEndLength = kNativeWindows ? 2 : 1;

// The usage, at most kConsoleMessageCapacity bytes (output_formats.cc
// checks it), with each line end as long as the system's.
struct UsageText {
  char bytes[2 * kConsoleMessageCapacity];
  std::size_t length;
  void add(const char* text, std::size_t textLength) {
    for (std::size_t at = 0; at < textLength; ++at) {
      if (text[at] != '\n') {
        bytes[length++] = text[at];
        continue;
      }
      for (std::size_t i = 0; i < kLineEndLength; ++i) bytes[length++] = kLineEnd[i];
    }
  }
};

}  // namespace

void printUsage(std::FILE* console) {
  static UsageText text;
  text.length = 0;
  text.add(kUsage, sizeof kUsage - 1);
  for (const OutputFormatEntry& format : outputFormats()) {
    text.add(format.usage.bytes, format.usage.length);
  }
  text.add(kUsageEnd, sizeof kUsageEnd - 1);
  writeHelpText(console, text.bytes, text.length);
}

void printVersion(std::FILE* console) {
  const MessagePiece pieces[] = {{"tavik2csv ", 10, nullptr},
                                 {kTavik2csvVersion, sizeof kTavik2csvVersion - 1, nullptr},
                                 {kLineEnd, kLineEndLength, nullptr}};
  writeConsoleMessage(console, pieces, 3);
}
