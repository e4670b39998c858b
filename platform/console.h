// How a message reaches the person who reads it. On a console or terminal
// it is shown as text: on Windows through WriteConsoleW, converted from code
// page 932, which is right whatever the console's code page; on POSIX in
// UTF-8 when the locale's character set is UTF-8. Anywhere else (a file, a
// pipe, another locale, the web page) the message goes out as its
// Shift_JIS bytes, as scripts expect. Either way in one write, never byte
// by byte.
//
// One source per system: console_posix.cc, console_windows.cc and
// console_web.cc; console_locale.cc is shared.

#ifndef TAVIK2CSV_PLATFORM_CONSOLE_H_
#define TAVIK2CSV_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <cstdio>

enum class ConsoleForm { shiftJisBytes, utf8Text, windowsConsole };

// The longest message that is shown as text. Callers check theirs against
// it when compiled; a longer one would go out as its Shift_JIS bytes.
constexpr std::size_t kConsoleMessageCapacity = 256;

// Whether the locale is UTF-8: `codeset` when setlocale(LC_CTYPE, "") could
// load it (nl_langinfo(CODESET)), else null, and then the name of the first
// of LC_ALL, LC_CTYPE and LANG that is set decides, by ending in ".UTF-8" or
// ".utf8". A static program loads only the locales installed, and
// LANG=ja_JP.UTF-8 without that locale is common.
bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang);

// Sets up the standard streams before anything is written: on Windows,
// standard output in binary mode, so that the bytes written (a message's
// CR LF among them) reach a file or pipe untranslated.
void prepareStandardStreams();

// The form a message takes on `console`.
ConsoleForm consoleFormOf(std::FILE* console);

// Writes the `length` Shift_JIS bytes of one message to `console` in the
// form consoleFormOf gives, and flushes it.
void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length);

#endif  // TAVIK2CSV_PLATFORM_CONSOLE_H_
