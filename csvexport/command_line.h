// The command line, as people type it, drop files on the program, or start
// it from a script. Each argument after the program name is one of:
//
//   -o:PATH     the file to write (default: the format's, "Tavik.csv" for
//               the CSV formats); -o:- writes it to standard output
//   -i:FOLDER   the folder holding the four databases (default: the current
//               one, also when FOLDER is empty)
//   -f:FORMAT   a format's name ("sjis", the default, "utf8", "xlsx": the
//               build's list in output_formats.h), in any letter case
//   --help, -h, -?, /?    the usage      --version    the version
//   PATH        a folder, or database files of one folder, given alone as a
//               dropped folder means: that folder is the input, and unless
//               -o: says otherwise the CSV file goes into it as "Tavik.csv"
//
// Options are recognised by their first three characters, case mattering;
// a later option of a kind replaces an earlier one. An argument beginning
// with "-" or a full-width "－" (on Windows also "/") is an option or a
// mistake; any other is a path. A mistake refuses the run before any file
// is touched: an unknown option, an option typed in full-width characters,
// an unknown format, a path written apart from its "-i:" or "-o:", a path
// that names nothing or no database, paths in different folders, and a
// path given together with -i:.

#ifndef TAVIK2CSV_CSVEXPORT_COMMAND_LINE_H_
#define TAVIK2CSV_CSVEXPORT_COMMAND_LINE_H_

#include "csvexport/output_format.h"
#include "csvexport/output_formats.h"
#include "platform/files.h"
#include "platform/native_text.h"

enum class CommandAction { convert, showUsage, showVersion, refuse };

enum class ArgumentProblem {
  none,
  unknownOption,        // "-O:x", "-o", "--output=x", "/o:" on Windows
  fullWidthOption,      // "－ｏ：x", "-o：x", "ーo:x"
  unknownFormat,        // "-f:xyz"
  pathApartFromOption,  // "-i:" followed by the path as an argument of its own
  pathAndInputFolder,   // a path given alone together with -i:
  pathNotFound,         // a path given alone that names nothing to read
  notADatabase,         // a file given alone that is none of the four databases
  pathsInOtherFolders,  // paths given alone in different folders
};

struct CommandLine {
  CommandAction action;
  const NativeChar* outputPath;   // points into the arguments, a buffer below or the default
  bool outputIsStandardOutput;    // -o:-
  const NativeChar* inputFolder;  // "" for the current directory
  OutputFormat format;
  ArgumentProblem problem;
  const NativeChar* problemArgument;  // the argument a refusal names
  const char* meantOption;  // the option an unknown or full-width one seems to mean, or null
  // The folder of a dropped file, and the default output inside a dropped
  // folder.
  NativeChar droppedFolder[kPathCapacity];
  NativeChar droppedOutput[kPathCapacity];
  // The format's file, when -o: names none.
  NativeChar defaultOutput[kDefaultFileCapacity];
};

// Reads `arguments` (the program name first) into `commandLine`, with the
// option rules of `syntax` (Windows takes "/" for an option too). Looks at
// the files that paths given alone name, and at nothing else.
void readCommandLine(int argumentCount, const NativeChar* const* arguments, PathSyntax syntax,
                     CommandLine* commandLine);

#endif  // TAVIK2CSV_CSVEXPORT_COMMAND_LINE_H_
