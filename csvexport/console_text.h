// How a message reaches the person who reads it. On a console or terminal
// it is shown as text: on Windows through WriteConsoleW, converted from code
// page 932, which is right whatever the console's code page; on POSIX in
// UTF-8 when the locale's character set is UTF-8. Anywhere else (a file, a
// pipe, another locale) the message goes out as its Shift_JIS bytes, as
// scripts expect. Either way in one write, never byte by byte.

#ifndef TAVIK2CSV_CSVEXPORT_CONSOLE_TEXT_H_
#define TAVIK2CSV_CSVEXPORT_CONSOLE_TEXT_H_

#include <cstddef>
#include <cstdio>

enum class ConsoleForm { shiftJisBytes, utf8Text, windowsConsole };

// Whether the locale is UTF-8: `codeset` when setlocale(LC_CTYPE, "") could
// load it (nl_langinfo(CODESET)), else null, and then the name of the first
// of LC_ALL, LC_CTYPE and LANG that is set decides, by ending in ".UTF-8" or
// ".utf8". A static program loads only the locales installed, and
// LANG=ja_JP.UTF-8 without that locale is common.
bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang);

// The form a message takes on `console`.
ConsoleForm consoleFormOf(std::FILE* console);

// Writes the `length` Shift_JIS bytes of one message to `console` in the
// form consoleFormOf gives.
void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length);

#endif  // TAVIK2CSV_CSVEXPORT_CONSOLE_TEXT_H_
