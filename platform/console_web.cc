// The web page's console: a file the page reads back, so always the
// Shift_JIS bytes, the native pieces (UTF-8 there) as they are.

#include <cstring>

#include "platform/console.h"

void prepareStandardStreams() {}

ConsoleForm consoleFormOf(std::FILE*) { return ConsoleForm::shiftJisBytes; }

void writeConsoleMessage(std::FILE* console, const MessagePiece* pieces, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const MessagePiece& piece = pieces[i];
    if (piece.native != nullptr) {
      std::fwrite(piece.native, 1, std::strlen(piece.native), console);
    } else {
      std::fwrite(piece.shiftJis, 1, piece.length, console);
    }
  }
  std::fflush(console);
}

void writeHelpText(std::FILE* console, const char* shiftJis, std::size_t length) {
  writeConsoleMessage(console, shiftJis, length);
}
