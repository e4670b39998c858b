#include "csvexport/console_text.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "csvexport/cp932.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <langinfo.h>
#include <unistd.h>
#endif

namespace {

// The longest message, with room to spare.
constexpr std::size_t kMessageCapacity = 256;

bool endsWith(const char* text, const char* end) {
  const std::size_t length = std::strlen(text);
  const std::size_t endLength = std::strlen(end);
  return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

bool isSet(const char* variable) { return variable != nullptr && variable[0] != '\0'; }

void writeBytes(std::FILE* console, const char* bytes, std::size_t length) {
  std::fwrite(bytes, 1, length, console);
  std::fflush(console);
}

#ifdef _WIN32

HANDLE consoleHandle(std::FILE* console) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(console)));
}

#elif !defined(__EMSCRIPTEN__)

bool environmentIsUtf8() {
  const char* loaded = std::setlocale(LC_CTYPE, "");
  const bool utf8 =
      localeIsUtf8(loaded != nullptr ? nl_langinfo(CODESET) : nullptr, std::getenv("LC_ALL"),
                   std::getenv("LC_CTYPE"), std::getenv("LANG"));
  // Nothing else in the program depends on the locale; leave it as found.
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

#endif

}  // namespace

bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang) {
  if (codeset != nullptr) return std::strcmp(codeset, "UTF-8") == 0;
  const char* name = isSet(lcAll) ? lcAll : isSet(lcCtype) ? lcCtype : isSet(lang) ? lang : "";
  return endsWith(name, ".UTF-8") || endsWith(name, ".utf8");
}

ConsoleForm consoleFormOf(std::FILE* console) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(console);
#endif
#ifdef _WIN32
  DWORD mode = 0;
  if (GetConsoleMode(consoleHandle(console), &mode) != 0) return ConsoleForm::windowsConsole;
#elif !defined(__EMSCRIPTEN__)
  if (isatty(fileno(console)) != 0 && environmentIsUtf8()) return ConsoleForm::utf8Text;
#endif
  return ConsoleForm::shiftJisBytes;
}

void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length) {
  if (length > kMessageCapacity) length = kMessageCapacity;
  switch (consoleFormOf(console)) {
    case ConsoleForm::shiftJisBytes:
      writeBytes(console, shiftJis, length);
      break;
    case ConsoleForm::utf8Text: {
      char text[kUtf8BytesPerCp932Byte * kMessageCapacity];
      writeBytes(console, text,
                 decodeCp932(reinterpret_cast<const unsigned char*>(shiftJis), length, text));
      break;
    }
    case ConsoleForm::windowsConsole: {
#ifdef _WIN32
      wchar_t text[kMessageCapacity];
      const int characters = MultiByteToWideChar(932, 0, shiftJis, static_cast<int>(length), text,
                                                 static_cast<int>(kMessageCapacity));
      if (characters <= 0) {
        writeBytes(console, shiftJis, length);
        break;
      }
      std::fflush(console);
      DWORD written = 0;
      WriteConsoleW(consoleHandle(console), text, static_cast<DWORD>(characters), &written,
                    nullptr);
#endif
      break;
    }
  }
}
