// Consoles on Windows: a console is shown the message through
// WriteConsoleW, whatever its code page; a file, a pipe or a device gets
// the Shift_JIS bytes in one WriteFile.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/console.h"

namespace {

HANDLE consoleHandle(std::FILE* console) {
  // The C runtime hands out a stream's handle as an integer.
  return reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(_fileno(console)));
}

std::size_t shownLength(const wchar_t* text, bool* cut) {
  std::size_t length = std::wcslen(text);
  *cut = length > kShownNativeLength;
  if (!*cut) return length;
  length = kShownNativeLength;
  // Not between the two halves of a surrogate pair.
  if (text[length] >= 0xDC00 && text[length] <= 0xDFFF) --length;
  return length;
}

// The message as UTF-16, with a line end: for WriteConsoleW.
std::size_t wideMessage(const MessagePiece* pieces, std::size_t count, wchar_t* text,
                        std::size_t capacity) {
  std::size_t length = 0;
  std::size_t natives = 0;
  for (std::size_t i = 0; i < count && length < capacity - 2; ++i) {
    const MessagePiece& piece = pieces[i];
    const std::size_t room = capacity - 2 - length;
    if (piece.native != nullptr) {
      if (++natives > kConsoleNativePieces) continue;
      bool cut = false;
      std::size_t shown = shownLength(piece.native, &cut);
      if (shown + 3 > room) shown = room >= 3 ? room - 3 : 0;
      std::wmemcpy(text + length, piece.native, shown);
      length += shown;
      if (cut && room - shown >= 3) {
        for (int dot = 0; dot < 3; ++dot) text[length++] = L'.';
      }
    } else if (piece.length > 0) {
      const int characters =
          MultiByteToWideChar(932, 0, piece.shiftJis, static_cast<int>(piece.length), text + length,
                              static_cast<int>(room));
      if (characters > 0) length += static_cast<std::size_t>(characters);
    }
  }
  if (length == 0 || text[length - 1] != L'\n') {
    text[length++] = L'\r';
    text[length++] = L'\n';
  }
  return length;
}

// The message as Shift_JIS bytes, the native pieces in code page 932.
std::size_t byteMessage(const MessagePiece* pieces, std::size_t count, char* text,
                        std::size_t capacity) {
  std::size_t length = 0;
  std::size_t natives = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const MessagePiece& piece = pieces[i];
    const std::size_t room = capacity - length;
    if (piece.native != nullptr) {
      if (++natives > kConsoleNativePieces) continue;
      bool cut = false;
      const std::size_t shown = shownLength(piece.native, &cut);
      const int written = shown == 0 ? 0
                                     : WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, piece.native,
                                                           static_cast<int>(shown), text + length,
                                                           static_cast<int>(room), "?", nullptr);
      if (written > 0) length += static_cast<std::size_t>(written);
      if (cut && capacity - length >= 3) {
        for (int dot = 0; dot < 3; ++dot) text[length++] = '.';
      }
    } else {
      const std::size_t size = piece.length < room ? piece.length : room;
      std::memcpy(text + length, piece.shiftJis, size);
      length += size;
    }
  }
  return length;
}

}  // namespace

void prepareStandardStreams() {
  // A text-mode file or pipe would turn a CR LF into CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
}

ConsoleForm consoleFormOf(std::FILE* console) {
  DWORD mode = 0;
  if (GetConsoleMode(consoleHandle(console), &mode) != 0) return ConsoleForm::windowsConsole;
  return ConsoleForm::shiftJisBytes;
}

void writeConsoleMessage(std::FILE* console, const MessagePiece* pieces, std::size_t count) {
  constexpr std::size_t kCapacity =
      kConsoleMessageCapacity + kConsoleNativePieces * (2 * kShownNativeLength + 3) + 2;
  std::fflush(console);
  const HANDLE handle = consoleHandle(console);
  DWORD written = 0;
  if (consoleFormOf(console) == ConsoleForm::windowsConsole) {
    static wchar_t text[kCapacity];
    const std::size_t length = wideMessage(pieces, count, text, kCapacity);
    WriteConsoleW(handle, text, static_cast<DWORD>(length), &written, nullptr);
    return;
  }
  static char text[kCapacity];
  const std::size_t length = byteMessage(pieces, count, text, kCapacity);
  WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
}

void writeHelpText(std::FILE* console, const char* shiftJis, std::size_t length) {
  writeConsoleMessage(console, shiftJis, length);
}
