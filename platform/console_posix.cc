// Consoles on POSIX systems: a terminal in a UTF-8 locale is shown UTF-8.

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "text/cp932.h"

namespace {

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

// The length of `text` shown: at most kShownNativeLength bytes, not ending
// inside a UTF-8 character.
std::size_t shownLength(const char* text, bool* cut) {
  std::size_t length = std::strlen(text);
  *cut = length > kShownNativeLength;
  if (!*cut) return length;
  length = kShownNativeLength;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace

void prepareStandardStreams() {}

ConsoleForm consoleFormOf(std::FILE* console) {
  if (isatty(fileno(console)) == 0) return ConsoleForm::shiftJisBytes;
  return environmentIsUtf8() ? ConsoleForm::utf8Text : ConsoleForm::shiftJisTerminal;
}

namespace {

// Writes the message in `form`.
void writeInForm(std::FILE* console, ConsoleForm form, const MessagePiece* pieces,
                 std::size_t count) {
  // Room for every Shift_JIS byte as three of UTF-8, the native pieces
  // with their cut marks, and a line end.
  static char text[kUtf8BytesPerCp932Byte * kConsoleMessageCapacity +
                   kConsoleNativePieces * (kShownNativeLength + 3) + 1];
  std::size_t length = 0;
  std::size_t natives = 0;
  // Bounded all the same, for a caller that breaks the limits.
  auto room = [&]() { return sizeof text - 1 - length; };
  auto append = [&](const char* bytes, std::size_t size) {
    if (size > room()) size = room();
    std::memcpy(text + length, bytes, size);
    length += size;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const MessagePiece& piece = pieces[i];
    if (piece.native != nullptr) {
      if (++natives > kConsoleNativePieces) continue;
      bool cut = false;
      append(piece.native, shownLength(piece.native, &cut));
      if (cut) append("...", 3);
    } else if (form == ConsoleForm::utf8Text && kUtf8BytesPerCp932Byte * piece.length <= room()) {
      length += decodeCp932(reinterpret_cast<const unsigned char*>(piece.shiftJis), piece.length,
                            text + length);
    } else {
      append(piece.shiftJis, piece.length);
    }
  }
  if (form != ConsoleForm::shiftJisBytes && (length == 0 || text[length - 1] != '\n')) {
    text[length++] = '\n';  // the one byte kept free
  }
  std::fwrite(text, 1, length, console);
  std::fflush(console);
}

}  // namespace

void writeConsoleMessage(std::FILE* console, const MessagePiece* pieces, std::size_t count) {
  writeInForm(console, consoleFormOf(console), pieces, count);
}

void writeHelpText(std::FILE* console, const char* shiftJis, std::size_t length) {
  ConsoleForm form = consoleFormOf(console);
  if (form == ConsoleForm::shiftJisBytes && environmentIsUtf8()) form = ConsoleForm::utf8Text;
  const MessagePiece piece = {shiftJis, length, nullptr};
  writeInForm(console, form, &piece, 1);
}
