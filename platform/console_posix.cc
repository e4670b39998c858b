// Consoles on POSIX systems: a terminal in a UTF-8 locale is shown UTF-8.

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "platform/console.h"
#include "text/cp932.h"

namespace {

void writeBytes(std::FILE* console, const char* bytes, std::size_t length) {
  std::fwrite(bytes, 1, length, console);
  std::fflush(console);
}

bool environmentIsUtf8() {
  // The program runs in the "C" locale; only this question looks at the
  // user's, and the "C" locale is restored after it.
  const char* loaded = std::setlocale(LC_CTYPE, "");
  const bool utf8 =
      localeIsUtf8(loaded != nullptr ? nl_langinfo(CODESET) : nullptr, std::getenv("LC_ALL"),
                   std::getenv("LC_CTYPE"), std::getenv("LANG"));
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

void prepareStandardStreams() {}

ConsoleForm consoleFormOf(std::FILE* console) {
  if (isatty(fileno(console)) != 0 && environmentIsUtf8()) return ConsoleForm::utf8Text;
  return ConsoleForm::shiftJisBytes;
}

void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length) {
  if (length > kConsoleMessageCapacity || consoleFormOf(console) != ConsoleForm::utf8Text) {
    writeBytes(console, shiftJis, length);
    return;
  }
  char text[kUtf8BytesPerCp932Byte * kConsoleMessageCapacity];
  writeBytes(console, text,
             decodeCp932(reinterpret_cast<const unsigned char*>(shiftJis), length, text));
}
