// POSIX: the arguments are the bytes the system passed, and the terminal
// a program runs in outlives it.

#include "platform/program_entry.h"

ProgramArguments programArguments(int argc, char** argv) { return {argc, argv}; }

void keepConsoleWindowOpen() {}
