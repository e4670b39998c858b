// What --help and --version print, in Japanese with English, to standard
// output: the usage (options, formats, an example and where the README
// is), and "tavik2csv X.Y.Z" with the version CMake's project() sets.

#ifndef TAVIK2CSV_CSVEXPORT_USAGE_H_
#define TAVIK2CSV_CSVEXPORT_USAGE_H_

#include <cstdio>

// The usage, its lines ending as this system's text files do.
void printUsage(std::FILE* console);

// "tavik2csv X.Y.Z" and a line end.
void printVersion(std::FILE* console);

#endif  // TAVIK2CSV_CSVEXPORT_USAGE_H_
