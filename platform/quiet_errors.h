// A library's own messages kept from the user: the workbook library prints
// English lines, with paths, to standard error when something fails, and
// the program says what failed in its own message instead. One source per
// system: quiet_errors_posix.cc.

#ifndef TAVIK2CSV_PLATFORM_QUIET_ERRORS_H_
#define TAVIK2CSV_PLATFORM_QUIET_ERRORS_H_

// Sends what is written to standard error nowhere until
// restoreStandardError. The program prints nothing of its own meanwhile.
void quietStandardError();

// Gives standard error back as it was.
void restoreStandardError();

#endif  // TAVIK2CSV_PLATFORM_QUIET_ERRORS_H_
