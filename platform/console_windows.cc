// Consoles on Windows: a console is shown the message through
// WriteConsoleW, whatever its code page.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/console.h"

namespace {

void writeBytes(std::FILE* console, const char* bytes, std::size_t length) {
  std::fwrite(bytes, 1, length, console);
  std::fflush(console);
}

HANDLE consoleHandle(std::FILE* console) {
  // The C runtime hands out a stream's handle as an integer.
  return reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(_fileno(console)));
}

}  // namespace

void prepareStandardStreams() {
  // A text-mode file or pipe would turn the message's CR LF into CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
}

ConsoleForm consoleFormOf(std::FILE* console) {
  DWORD mode = 0;
  if (GetConsoleMode(consoleHandle(console), &mode) != 0) return ConsoleForm::windowsConsole;
  return ConsoleForm::shiftJisBytes;
}

void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length) {
  if (length > kConsoleMessageCapacity || consoleFormOf(console) != ConsoleForm::windowsConsole) {
    writeBytes(console, shiftJis, length);
    return;
  }
  wchar_t text[kConsoleMessageCapacity];
  const int characters = MultiByteToWideChar(932, 0, shiftJis, static_cast<int>(length), text,
                                             static_cast<int>(kConsoleMessageCapacity));
  if (characters <= 0) {
    writeBytes(console, shiftJis, length);
    return;
  }
  std::fflush(console);
  DWORD written = 0;
  WriteConsoleW(consoleHandle(console), text, static_cast<DWORD>(characters), &written, nullptr);
}
