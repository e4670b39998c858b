#include "csvexport/command_line.h"

#include "csvexport/database_folder.h"
#include "records/database_names.h"
#include "text/ascii_case.h"

namespace {

// The options and the names they are recognised by.
constexpr const char* kUsageNames[] = {"--help", "-h", "-?", "/?"};
constexpr char kVersionName[] = "--version";
constexpr const char* kPathOptions[] = {"-o:", "-i:", "-f:"};

// The next character of `at`, moving past it: a UTF-16 unit, or a byte,
// or (for bytes that spell one) a UTF-8 character, as a terminal in a
// UTF-8 locale passes what the input method typed.
[[maybe_unused]] unsigned long nextCharacter(const wchar_t*& at) {
  return static_cast<unsigned long>(*at++);
}

[[maybe_unused]] unsigned long nextCharacter(const char*& at) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(at[i]); };
  const auto continues = [&](int i) { return (byte(i) & 0xC0) == 0x80; };
  if (byte(0) >= 0xE0 && byte(0) <= 0xEF && continues(1) && continues(2)) {
    const unsigned long code =
        ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    at += 3;
    return code;
  }
  if (byte(0) >= 0xC2 && byte(0) <= 0xDF && continues(1)) {
    const unsigned long code = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    at += 2;
    return code;
  }
  return byte(0) == 0 ? 0 : static_cast<unsigned long>(static_cast<unsigned char>(*at++));
}

// The ASCII character a full-width form or a dash-like character stands
// for, as an input method types them: "－ｏ：" for "-o:", "ー" (the long
// vowel mark) or "−" (minus) for "-". Zero for any other character above
// 0x7F.
char asciiMeant(unsigned long code) {
  if (code < 0x80) return static_cast<char>(code);
  if (code >= 0xFF01 && code <= 0xFF5E) return static_cast<char>(code - 0xFEE0);
  const bool dash =
      code == 0x30FC || code == 0xFF70 || code == 0x2212 || (code >= 0x2010 && code <= 0x2015);
  return dash ? '-' : '\0';
}

constexpr int kSpellingCapacity = 16;

// How `argument` begins, each character replaced by the ASCII one it
// stands for and A-Z in lower case, up to kSpellingCapacity - 1 of them;
// `fullWidth` tells whether any was not ASCII already.
void meantSpelling(const NativeChar* argument, char (&spelling)[kSpellingCapacity],
                   bool* fullWidth) {
  *fullWidth = false;
  int length = 0;
  while (length < kSpellingCapacity - 1 && *argument != 0) {
    const unsigned long code = nextCharacter(argument);
    char meant = asciiMeant(code);
    if (code >= 0x80 && meant != '\0') *fullWidth = true;
    if (meant >= 'A' && meant <= 'Z') meant = static_cast<char>(meant + 32);
    spelling[length++] = meant == '\0' ? '\x7F' : meant;
  }
  spelling[length] = '\0';
}

bool spellingStartsWith(const char* spelling, const char* start) {
  for (; *start != '\0'; ++spelling, ++start) {
    if (*spelling != *start) return false;
  }
  return true;
}

bool spellingIs(const char* spelling, const char* name) {
  return spellingStartsWith(spelling, name) && spelling[std::char_traits<char>::length(name)] == 0;
}

bool nativeIs(const NativeChar* argument, const char* name) {
  return nativeStartsWith(argument, name) && argument[std::char_traits<char>::length(name)] == 0;
}

// The option that `spelling` seems to mean: one of the usage, version or
// path options, or null.
const char* optionMeant(const char* spelling) {
  for (const char* name : kUsageNames) {
    if (spellingIs(spelling, name)) return name;
  }
  if (spellingIs(spelling, kVersionName)) return kVersionName;
  for (const char* option : kPathOptions) {
    if (spellingStartsWith(spelling, option)) return option;
  }
  // "-o", "-O:", "/o:", "--output=": the letter after the dashes or slash.
  const char* letter = spelling;
  while (*letter == '-' || *letter == '/') ++letter;
  if (letter == spelling) return nullptr;
  if (*letter == 'o') return "-o:";
  if (*letter == 'i') return "-i:";
  if (*letter == 'f') return "-f:";
  return nullptr;
}

// Whether `argument` is an option or a mistake for one, rather than a path.
bool looksLikeOption(const NativeChar* argument, PathSyntax syntax) {
  if (argument[0] == '-' || (syntax == PathSyntax::windows && argument[0] == '/')) return true;
  if (nativeIs(argument, "/?")) return true;
  const NativeChar* at = argument;
  const unsigned long first = nextCharacter(at);
  if (first == 0xFF0D || (syntax == PathSyntax::windows && first == 0xFF0F)) return true;
  // Another dash-like first character makes an option only of what spells
  // one: a folder may well begin with "ー".
  if (asciiMeant(first) != '-') return false;
  char spelling[kSpellingCapacity];
  bool fullWidth = false;
  meantSpelling(argument, spelling, &fullWidth);
  const char* meant = optionMeant(spelling);
  return meant != nullptr && spellingStartsWith(spelling, meant);
}

bool readFormat(const NativeChar* name, OutputFormat* format) {
  const OutputFormatEntry* const entry = formatNamed(name);
  if (entry != nullptr) *format = entry->format;
  return entry != nullptr;
}

void refuse(CommandLine* commandLine, ArgumentProblem problem, const NativeChar* argument,
            const char* meant = nullptr) {
  if (commandLine->problem != ArgumentProblem::none) return;
  commandLine->problem = problem;
  commandLine->problemArgument = argument;
  commandLine->meantOption = meant;
}

// Reads one option (anything looksLikeOption takes) at `arguments[i]`.
void readOption(int i, int argumentCount, const NativeChar* const* arguments, PathSyntax syntax,
                bool* inputGiven, CommandLine* commandLine) {
  const NativeChar* argument = arguments[i];
  const NativeChar* value = argument + 3;
  const bool nextIsPath = i + 1 < argumentCount && !looksLikeOption(arguments[i + 1], syntax);
  if (nativeStartsWith(argument, "-o:")) {
    if (value[0] == 0 && nextIsPath) {
      refuse(commandLine, ArgumentProblem::pathApartFromOption, argument);
    }
    commandLine->outputIsStandardOutput = nativeIs(value, "-");
    commandLine->outputPath = value;
    return;
  }
  if (nativeStartsWith(argument, "-i:")) {
    if (value[0] == 0 && nextIsPath) {
      refuse(commandLine, ArgumentProblem::pathApartFromOption, argument);
    }
    *inputGiven = true;
    commandLine->inputFolder = value;
    return;
  }
  if (nativeStartsWith(argument, "-f:")) {
    if (!readFormat(value, &commandLine->format)) {
      refuse(commandLine, ArgumentProblem::unknownFormat, argument);
    }
    return;
  }
  char spelling[kSpellingCapacity];
  bool fullWidth = false;
  meantSpelling(argument, spelling, &fullWidth);
  const char* meant = optionMeant(spelling);
  // The first of --help and --version counts.
  const bool firstAsked = commandLine->action == CommandAction::convert;
  if (!fullWidth) {
    for (const char* name : kUsageNames) {
      if (nativeIs(argument, name)) {
        if (firstAsked) commandLine->action = CommandAction::showUsage;
        return;
      }
    }
    if (nativeIs(argument, kVersionName)) {
      if (firstAsked) commandLine->action = CommandAction::showVersion;
      return;
    }
  }
  refuse(commandLine,
         fullWidth && meant != nullptr ? ArgumentProblem::fullWidthOption
                                       : ArgumentProblem::unknownOption,
         argument, meant);
}

// `path`'s folder, "" for the current one, into `folder`: the path without
// its last part.
bool folderOf(const NativeChar* path, PathSyntax syntax, NativeChar* folder, std::size_t capacity) {
  const std::size_t length = static_cast<std::size_t>(lastPathPart(path, syntax) - path);
  if (length >= capacity) return false;
  std::char_traits<NativeChar>::copy(folder, path, length);
  folder[length] = 0;
  return true;
}

bool sameFolder(const NativeChar* first, const NativeChar* second) {
  static const NativeChar kCurrent[] = {'.', 0};
  FileIdentity firstIdentity;
  FileIdentity secondIdentity;
  if (identifyFile(first[0] == 0 ? kCurrent : first, &firstIdentity) != FileLookup::found ||
      identifyFile(second[0] == 0 ? kCurrent : second, &secondIdentity) != FileLookup::found) {
    return std::char_traits<NativeChar>::compare(first, second, nativeLength(first) + 1) == 0;
  }
  return sameFile(firstIdentity, secondIdentity);
}

// The folder that `path`, given alone, stands for, into `folder` of
// kPathCapacity characters: a folder itself, or a database file's folder.
// Returns the problem when it stands for none.
ArgumentProblem droppedFolderOf(const NativeChar* path, PathSyntax syntax, NativeChar* folder) {
  const std::size_t length = nativeLength(path);
  switch (pathKind(path)) {
    case PathKind::folder:
      if (length >= kPathCapacity) return ArgumentProblem::pathNotFound;
      std::char_traits<NativeChar>::copy(folder, path, length + 1);
      return ArgumentProblem::none;
    case PathKind::regularFile:
      if (!isDatabaseName(lastPathPart(path, syntax))) return ArgumentProblem::notADatabase;
      return folderOf(path, syntax, folder, kPathCapacity) ? ArgumentProblem::none
                                                           : ArgumentProblem::pathNotFound;
    case PathKind::other:
      return ArgumentProblem::notADatabase;
    case PathKind::missing:
    case PathKind::unknown:
      break;
  }
  return ArgumentProblem::pathNotFound;
}

// The one folder that the paths given alone mean, as a dropped folder or
// dropped files do: into commandLine->droppedFolder as the input, or a
// refusal naming the first path that does not fit.
void readPaths(int argumentCount, const NativeChar* const* arguments, PathSyntax syntax,
               CommandLine* commandLine) {
  // One command line at a time; the program has one thread.
  static NativeChar candidate[kPathCapacity];
  NativeChar* const folder = commandLine->droppedFolder;
  bool folderFound = false;
  for (int i = 1; i < argumentCount; ++i) {
    const NativeChar* path = arguments[i];
    if (looksLikeOption(path, syntax)) continue;
    ArgumentProblem problem = droppedFolderOf(path, syntax, candidate);
    if (problem == ArgumentProblem::none && folderFound && !sameFolder(folder, candidate)) {
      problem = ArgumentProblem::pathsInOtherFolders;
    }
    if (problem != ArgumentProblem::none) {
      refuse(commandLine, problem, path);
      return;
    }
    if (!folderFound) {
      std::char_traits<NativeChar>::copy(folder, candidate, nativeLength(candidate) + 1);
    }
    folderFound = true;
  }
  if (folderFound) commandLine->inputFolder = folder;
}

}  // namespace

void readCommandLine(int argumentCount, const NativeChar* const* arguments, PathSyntax syntax,
                     CommandLine* commandLine) {
  static const NativeChar kCurrentFolder[] = {0};
  commandLine->action = CommandAction::convert;
  commandLine->outputPath = commandLine->defaultOutput;
  commandLine->outputIsStandardOutput = false;
  commandLine->inputFolder = kCurrentFolder;
  commandLine->format = kDefaultFormat;
  commandLine->problem = ArgumentProblem::none;
  commandLine->problemArgument = nullptr;
  commandLine->meantOption = nullptr;
  commandLine->droppedFolder[0] = 0;
  commandLine->droppedOutput[0] = 0;
  commandLine->defaultOutput[0] = 0;

  bool inputGiven = false;
  bool outputGiven = false;
  int firstPath = 0;
  for (int i = 1; i < argumentCount; ++i) {
    if (looksLikeOption(arguments[i], syntax)) {
      outputGiven = outputGiven || nativeStartsWith(arguments[i], "-o:");
      readOption(i, argumentCount, arguments, syntax, &inputGiven, commandLine);
    } else if (firstPath == 0) {
      firstPath = i;
    }
  }
  // Asked for the usage or the version, a person gets it, whatever else
  // the line holds.
  if (commandLine->action != CommandAction::convert) return;
  // Every format's file name fits: output_formats.cc checks it.
  nativeFromAscii(outputFormat(commandLine->format).defaultFile, commandLine->defaultOutput,
                  kDefaultFileCapacity);
  const NativeChar* const defaultOutput = commandLine->defaultOutput;
  if (!outputGiven) commandLine->outputPath = defaultOutput;
  if (firstPath != 0 && inputGiven) {
    refuse(commandLine, ArgumentProblem::pathAndInputFolder, arguments[firstPath]);
  }
  // A mistyped -i: folder is told as such, not as a database that is
  // missing. One the system cannot look into is left to the run, which
  // names its first database.
  const NativeChar* const input = commandLine->inputFolder;
  const PathKind inputKind = input[0] == 0 ? PathKind::folder : pathKind(input);
  if (inputKind != PathKind::folder && inputKind != PathKind::unknown) {
    // The folder is the rest of its -i: argument.
    refuse(commandLine, ArgumentProblem::pathNotFound, input - 3);
  }
  if (commandLine->problem == ArgumentProblem::none && firstPath != 0) {
    readPaths(argumentCount, arguments, syntax, commandLine);
    if (commandLine->problem == ArgumentProblem::none && !outputGiven) {
      // A folder too long to hold the file leaves the path empty, which
      // cannot be created: never the current folder in its place.
      joinPath(commandLine->droppedFolder, defaultOutput, syntax, commandLine->droppedOutput,
               kPathCapacity);
      commandLine->outputPath = commandLine->droppedOutput;
    }
  }
  if (commandLine->problem != ArgumentProblem::none) commandLine->action = CommandAction::refuse;
}
