// A Windows command line split into arguments the way people mean it when
// they quote paths: outside quotes a blank or tab ends an argument; a
// double quote opens or closes a quoted stretch and is not kept; every
// backslash is kept as it is. A double quote cannot be part of a file name,
// so `-i:"C:\x\"` is the folder `C:\x\`, where the C runtime's rules would
// read `\"` as a quote inside the argument and run on into the next one.
//
// Pure: built and tested on every system.

#ifndef TAVIK2CSV_PLATFORM_COMMAND_LINE_SPLIT_H_
#define TAVIK2CSV_PLATFORM_COMMAND_LINE_SPLIT_H_

#include <cstddef>

// Splits `line` (zero-terminated) into `buffer` of `bufferCapacity`
// characters, each argument followed by its zero, and points
// `arguments[0..]` at them, at most `argumentCapacity` of them. The
// program's own name is the first. Returns the count, or -1 when the
// arguments do not fit.
int splitCommandLine(const wchar_t* line, wchar_t* buffer, std::size_t bufferCapacity,
                     const wchar_t** arguments, int argumentCapacity);

#endif  // TAVIK2CSV_PLATFORM_COMMAND_LINE_SPLIT_H_
