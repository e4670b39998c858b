// Windows: the arguments come from the wide command line, and a console
// window that Explorer opened for the program closes with it.

#include <windows.h>

#include "platform/command_line_split.h"
#include "platform/program_entry.h"

ProgramArguments programArguments(int, char**) {
  // A command line holds at most 32,767 characters, so it always fits:
  // every argument and its zero, and at most one argument per two of them.
  constexpr std::size_t kLineCapacity = 32768;
  static wchar_t buffer[kLineCapacity];
  static const wchar_t* arguments[kLineCapacity / 2 + 1];
  const int count = splitCommandLine(GetCommandLineW(), buffer, kLineCapacity, arguments,
                                     static_cast<int>(kLineCapacity / 2 + 1));
  return {count < 0 ? 0 : count, arguments};
}

void keepConsoleWindowOpen() {
  // Only a window that no shell shares with this program; and never when
  // a script reads or writes through a redirection.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) == 0 || GetConsoleMode(output, &mode) == 0) return;
  static const wchar_t kPrompt[] = L"Enter キーを押すと閉じます。 (Press Enter to close.)";
  DWORD count = 0;
  WriteConsoleW(output, kPrompt, static_cast<DWORD>(sizeof kPrompt / sizeof kPrompt[0] - 1), &count,
                nullptr);
  wchar_t typed[64];
  while (ReadConsoleW(input, typed, 64, &count, nullptr) != 0 && count > 0) {
    for (DWORD i = 0; i < count; ++i) {
      if (typed[i] == L'\r' || typed[i] == L'\n') return;
    }
  }
}
