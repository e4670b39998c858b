// The program's start and end as the system sees them: its arguments, and
// the console window it may have been given. One source per system:
// program_entry_posix.cc (also the web build) and program_entry_windows.cc.

#ifndef TAVIK2CSV_PLATFORM_PROGRAM_ENTRY_H_
#define TAVIK2CSV_PLATFORM_PROGRAM_ENTRY_H_

#include "platform/native_text.h"

struct ProgramArguments {
  int count;
  const NativeChar* const* values;
};

// The program's arguments as native text, its name first: on POSIX `argv`
// as it is; on Windows the wide command line, split as
// command_line_split.h says, never through the ANSI code page.
ProgramArguments programArguments(int argc, char** argv);

// Called once the run's message is out. When the console window belongs to
// this program alone, as after a double click or a drop in Explorer, shows
// "Enter キーを押すと閉じます。 (Press Enter to close.)" and waits for Enter,
// so that the message can be read before the window closes. Started from
// cmd, PowerShell or a batch file, or with standard input or output
// redirected, and on POSIX, returns at once.
void keepConsoleWindowOpen();

#endif  // TAVIK2CSV_PLATFORM_PROGRAM_ENTRY_H_
