// The command line. Each argument after the program name is examined by
// its first three characters, case mattering:
//
//   -o:PATH    the CSV file to write (default "Tavik.csv")
//   -i:FOLDER  the folder holding the four databases (default: the
//              current directory, also when FOLDER is empty)
//   -f:FORMAT  the CSV format: "sjis" (the default) or "utf8" ("utf-8"),
//              in any letter case
//
// A later argument of a kind replaces an earlier one; every other argument
// is ignored, an -f: with another format among them. The paths are used as
// given, however long.

#ifndef TAVIK2CSV_CSVEXPORT_COMMAND_LINE_H_
#define TAVIK2CSV_CSVEXPORT_COMMAND_LINE_H_

#include "csvexport/csv_format.h"

struct CommandLine {
  const char* outputPath;   // points into the arguments or at the default
  const char* inputFolder;  // "" for the current directory
  CsvFormat format;
};

// Reads `arguments` (the program name first). The paths point into them.
CommandLine parseCommandLine(int argumentCount, const char* const* arguments);

#endif  // TAVIK2CSV_CSVEXPORT_COMMAND_LINE_H_
