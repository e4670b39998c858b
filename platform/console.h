// How a message reaches the person who reads it. On a console or terminal
// it is shown as text: on Windows through WriteConsoleW, converted from code
// page 932, which is right whatever the console's code page; on POSIX in
// UTF-8 when the locale's character set is UTF-8. There a message always
// ends its line, so that the prompt after it starts on a line of its own.
// Anywhere else (a file, a pipe, a device, the web page) the message goes
// out as its Shift_JIS bytes exactly, as scripts expect. Either way in one
// write, never byte by byte.
//
// A message may also name an argument, as native text (native_text.h): on
// POSIX its bytes go out as typed; on Windows a console shows its UTF-16,
// and elsewhere it is written in code page 932, "?" for any character
// outside it.
//
// One source per system: console_posix.cc, console_windows.cc and
// console_web.cc; console_locale.cc is shared.

#ifndef TAVIK2CSV_PLATFORM_CONSOLE_H_
#define TAVIK2CSV_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <cstdio>

#include "platform/native_text.h"

enum class ConsoleForm {
  shiftJisBytes,     // a file, a pipe, a device
  shiftJisTerminal,  // a POSIX terminal whose locale is not UTF-8
  utf8Text,          // a POSIX terminal in a UTF-8 locale
  windowsConsole,
};

// The most Shift_JIS bytes one message holds, its native pieces aside.
// Callers check theirs against it when compiled.
constexpr std::size_t kConsoleMessageCapacity = 4096;
// The most native pieces one message holds, and the most characters of
// each that are shown; a longer one is shown that far and then "...".
constexpr std::size_t kConsoleNativePieces = 2;
constexpr std::size_t kShownNativeLength = 512;

// One piece of a message: `length` Shift_JIS bytes at `shiftJis`, or, when
// `native` is set, that native text up to its zero.
struct MessagePiece {
  const char* shiftJis;
  std::size_t length;
  const NativeChar* native;
};

// Whether the locale is UTF-8: `codeset` when setlocale(LC_CTYPE, "") could
// load it (nl_langinfo(CODESET)), else null, and then the name of the first
// of LC_ALL, LC_CTYPE and LANG that is set decides, by ending in ".UTF-8" or
// ".utf8". A static program loads only the locales installed, and
// LANG=ja_JP.UTF-8 without that locale is common.
bool localeIsUtf8(const char* codeset, const char* lcAll, const char* lcCtype, const char* lang);

// Sets up the standard streams before anything is written: on Windows,
// standard output in binary mode, so that the bytes written (a message's
// CR LF, a CSV file sent there) reach a file or pipe untranslated.
void prepareStandardStreams();

// The form a message takes on `console`.
ConsoleForm consoleFormOf(std::FILE* console);

// Writes the `count` pieces of one message to `console` in the form
// consoleFormOf gives, in one write, and flushes it. The Shift_JIS pieces
// hold at most kConsoleMessageCapacity bytes together, and at most
// kConsoleNativePieces pieces are native.
void writeConsoleMessage(std::FILE* console, const MessagePiece* pieces, std::size_t count);

// The same for a message of one Shift_JIS piece.
inline void writeConsoleMessage(std::FILE* console, const char* shiftJis, std::size_t length) {
  const MessagePiece piece = {shiftJis, length, nullptr};
  writeConsoleMessage(console, &piece, 1);
}

// Writes help text, `length` Shift_JIS bytes, as writeConsoleMessage does,
// but where it is no console in the locale's encoding: on POSIX UTF-8
// under a UTF-8 locale, so that a pager shows it (tavik2csv --help | less);
// elsewhere the Shift_JIS bytes.
void writeHelpText(std::FILE* console, const char* shiftJis, std::size_t length);

#endif  // TAVIK2CSV_PLATFORM_CONSOLE_H_
