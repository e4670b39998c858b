#include "csvexport/usage.h"

#include "messages/message_texts.h"
#include "platform/console.h"
#include "tavik2csv_version.h"

namespace {

static_assert(sizeof kUsage - 1 <= kConsoleMessageCapacity, "the usage must be shown whole");

// Lines end as this system's text files do: CR LF on Windows.
constexpr const char* kLineEnd = kNativeWindows ? "\r\n" : "\n";
constexpr std::size_t kLineEndLength = kNativeWindows ? 2 : 1;

}  // namespace

void printUsage(std::FILE* console) {
  static char text[2 * sizeof kUsage];
  std::size_t length = 0;
  for (const char byte : kUsage) {
    if (byte == '\0') break;
    if (byte != '\n') {
      text[length++] = byte;
      continue;
    }
    for (std::size_t i = 0; i < kLineEndLength; ++i) text[length++] = kLineEnd[i];
  }
  writeHelpText(console, text, length);
}

void printVersion(std::FILE* console) {
  const MessagePiece pieces[] = {{"tavik2csv ", 10, nullptr},
                                 {kTavik2csvVersion, sizeof kTavik2csvVersion - 1, nullptr},
                                 {kLineEnd, kLineEndLength, nullptr}};
  writeConsoleMessage(console, pieces, 3);
}
