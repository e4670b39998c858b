// The web page's console: a file the page reads back, so always the
// Shift_JIS bytes.

#include "platform/console.h"

void prepareStandardStreams() {}

ConsoleForm consoleFormOf(std::FILE*) { return ConsoleForm::shiftJisBytes; }

void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length) {
  std::fwrite(shiftJis, 1, length, console);
  std::fflush(console);
}
