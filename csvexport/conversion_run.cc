#include "csvexport/conversion_run.h"

#include "csvexport/command_line.h"
#include "csvexport/console_messages.h"
#include "csvexport/csv_output.h"
#include "csvexport/database_folder.h"
#include "csvexport/output_formats.h"
#include "csvexport/output_guard.h"
#include "csvexport/run_system.h"
#include "csvexport/trip_row.h"
#include "csvexport/trip_writer.h"
#include "csvexport/usage.h"
#include "palmdb/palm_database_reader.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "records/database_names.h"
#include "records/lookup_list.h"
#include "records/trip_record.h"

// A file written in place is held in memory whole first: the largest CSV
// file must fit.
static_assert(kTripRecordCapacity * kRowCapacity + kCsvLineCapacity <= kInPlaceCapacity,
              "the largest CSV file must fit the memory of a file written in place");

namespace {

// Each database's path inside the input folder; null where the folder and
// the name do not fit a path together. The paths lie one after the other,
// so that short ones share a page of memory.
struct DatabasePaths {
  const NativeChar* paths[kDatabaseCount];
  // What the system said of each path when it was found.
  FileLookup lookups[kDatabaseCount];
  NativeChar buffer[kDatabaseCount * kPathCapacity];
};

// Everything one run holds, in one place. Too large for the stack of every
// platform, so the run keeps it in static storage.
struct Conversion {
  // The calls through which the run reaches its files.
  const RunSystem* system;
  CommandLine commandLine;
  // The format's entry, and so its writer.
  const OutputFormatEntry* format;
  DatabasePaths databases;
  // The three reference lists, in load order.
  LookupList lists[3];
  // Each database in turn, the lists first and then the trips, and what
  // each one's opening saw, for the check of the whole set.
  DatabaseFile database;
  DatabaseSeen seen[kDatabaseCount];
  RecordOffsetList tripOffsets;
  TripLayout tripLayouts[kTripRecordCapacity];
  OutputPlace place;
  OutputFile file;
  CsvOutput output;
  // Where the databases are, when not in the folder given.
  DatabaseFolder folder;
  RunPlaces places;
};

// Each database by its name in the folder, or else by the one file there
// whose name differs from it in the letter case of A-Z alone.
void findDatabases(const NativeChar* folder, DatabasePaths* databases) {
  static NativeChar found[kPathCapacity];
  NativeChar* path = databases->buffer;
  for (int i = 0; i < kDatabaseCount; ++i) {
    NativeChar name[16];
    bool fits = nativeFromAscii(kDatabaseFiles[i], name, 16) &&
                joinPath(folder, name, kNativePaths, path, kPathCapacity);
    FileIdentity unused;
    FileLookup lookup = fits ? identifyFile(path, &unused) : FileLookup::unknown;
    if (fits && lookup == FileLookup::missing &&
        findNameIgnoringCase(folder, name, found, kPathCapacity)) {
      fits = joinPath(folder, found, kNativePaths, path, kPathCapacity);
      lookup = fits ? identifyFile(path, &unused) : FileLookup::unknown;
    }
    databases->paths[i] = fits ? path : nullptr;
    databases->lookups[i] = lookup;
    if (fits) path += nativeLength(path) + 1;
  }
}

// The first database whose path the system says nothing about (too long,
// a loop of links, a folder the user may not enter), or -1. Such a
// database cannot be opened, and the guard could not tell whether it is
// the output, so the run ends on it before anything is created.
int firstUnseenDatabase(const DatabasePaths& databases) {
  for (int i = 0; i < kDatabaseCount; ++i) {
    if (databases.paths[i] == nullptr || databases.lookups[i] == FileLookup::unknown) return i;
  }
  return -1;
}

// Whether no database is in the folder under the name it is looked for
// by: then the folder may be the one above the databases' folder.
bool noDatabaseFound(const DatabasePaths& databases) {
  for (int i = 0; i < kDatabaseCount; ++i) {
    if (databases.paths[i] == nullptr || databases.lookups[i] != FileLookup::missing) return false;
  }
  return true;
}

// Whether database `index` failed to open because it is not there, which a
// console is told how to mend.
bool notFound(const DatabasePaths& databases, int index, DatabaseStatus status) {
  return status == DatabaseStatus::cannotOpen && databases.paths[index] != nullptr &&
         pathKind(databases.paths[index]) == PathKind::missing;
}

// What a console is told beside a database's failure: that another
// program was still writing it, when it was refused for that.
DatabaseHint hintOf(const DatabaseFile& database, DatabaseStatus status) {
  return status == DatabaseStatus::unreadable && database.writerHolds ? DatabaseHint::beingWritten
                                                                      : DatabaseHint::none;
}

// Loads the three lists, and has the format's writer prepare their names.
DatabaseStatus loadReferenceLists(Conversion* run, int* failedDatabase) {
  for (int i = kMeans; i <= kCategory; ++i) {
    const DatabaseStatus status = loadLookupList(run->system->databases, run->databases.paths[i],
                                                 &run->database, &run->lists[i]);
    if (status != DatabaseStatus::ok) {
      *failedDatabase = i;
      return status;
    }
    run->seen[i] = run->database.seen;
  }
  run->format->writer->prepare(
      {&run->lists[kMeans], &run->lists[kPayment], &run->lists[kCategory]});
  return DatabaseStatus::ok;
}

// Opens the trip database and checks every record, so that a refused
// database fails the run before the first row is written.
DatabaseStatus checkTrips(Conversion* run) {
  const DatabaseAccess& access = run->system->databases;
  if (!access.open(access.context, run->databases.paths[kTrip], &run->database)) {
    return DatabaseStatus::cannotOpen;
  }
  run->seen[kTrip] = run->database.seen;
  DatabaseStatus status = readRecordOffsets(&run->database, kTripRecordCapacity, &run->tripOffsets);
  for (int i = 0; status == DatabaseStatus::ok && i < run->tripOffsets.count; ++i) {
    status = checkTripRecord(&run->database, run->tripOffsets.offsets[i], &run->tripLayouts[i]);
  }
  return status;
}

// After the last read: the first database whose path no longer leads to
// the very file, in the very version, that its opening saw, or -1. A set
// that a sync replaces file by file is so never read half old, half new.
int firstChangedDatabase(const Conversion& run) {
  const DatabaseAccess& access = run.system->databases;
  for (int i = 0; i < kDatabaseCount; ++i) {
    if (!access.stillAt(access.context, run.databases.paths[i], run.seen[i])) return i;
  }
  return -1;
}

// Whether `path` names the file open as `stream`.
bool namesStream(const NativeChar* path, std::FILE* stream) {
  FileIdentity file;
  FileIdentity open;
  return identifyFile(path, &file) == FileLookup::found && identifyStream(stream, &open) &&
         sameFile(file, open);
}

// Opens the CSV file the command line names, unless it may take a
// database's place: standard output for "-o:-", written straight. Prints
// the creation message when it cannot.
bool openCsvFile(Conversion* run, std::FILE* standardOutput, std::FILE* console) {
  if (run->commandLine.outputIsStandardOutput) {
    useOutputStream(standardOutput, &run->place, &run->file);
    return true;
  }
  findOutputPlace(run->commandLine.outputPath, &run->place);
  const bool databasePlace = run->place.kind != OutputKind::unusable &&
                             outputMayReplaceDatabase(run->place, run->databases.paths);
  if (run->place.kind != OutputKind::unusable && !databasePlace &&
      run->system->openOutput(run->system->context, &run->place, &run->file)) {
    return true;
  }
  releaseOutputPlace(&run->place);
  printCannotCreate(console, run->places, run->place.failure, databasePlace);
  return false;
}

// Finds the databases in the input folder or, when it holds none, in the
// one subfolder below it that does. Returns false, with the message
// printed, when several do.
bool findInput(Conversion* run, std::FILE* console) {
  const NativeChar* const input = run->commandLine.inputFolder;
  run->places = {input, nullptr,
                 run->commandLine.outputIsStandardOutput ? nullptr : run->commandLine.outputPath,
                 run->format};
  findDatabases(input, &run->databases);
  if (!noDatabaseFound(run->databases)) return true;
  findDatabaseFolder(input, &run->folder);
  switch (run->folder.kind) {
    case DatabaseFolderKind::several:
      printSeveralSubfolders(console, run->folder.first, run->folder.second, run->folder.count);
      return false;
    case DatabaseFolderKind::subfolder:
      run->places.subfolder = run->folder.first;
      findDatabases(run->folder.first, &run->databases);
      return true;
    case DatabaseFolderKind::given:
    case DatabaseFolderKind::none:
      break;
  }
  return true;
}

// The checks come in a fixed order, so that the same files give the same
// message run after run: the databases' paths, the output's place and the
// guard, the output's creation, then each database in load order.
int convert(Conversion* run, std::FILE* standardOutput, std::FILE* console) {
  if (!findInput(run, console)) return -1;
  const int unseen = firstUnseenDatabase(run->databases);
  if (unseen >= 0) {
    printDatabaseFailure(console, unseen, DatabaseStatus::cannotOpen, run->places,
                         DatabaseHint::none);
    return -1;
  }
  if (!openCsvFile(run, standardOutput, console)) return -1;
  startCsvOutput(&run->output, run->system, &run->file, run->commandLine.format);
  run->format->writer->begin(&run->output);

  int failedDatabase = kTrip;
  DatabaseStatus status = loadReferenceLists(run, &failedDatabase);
  if (status == DatabaseStatus::ok) status = checkTrips(run);
  if (status != DatabaseStatus::ok) {
    closeDatabaseFile(&run->database);
    abandonOutputFile(&run->place, &run->file);
    releaseOutputPlace(&run->place);
    const DatabaseHint hint = notFound(run->databases, failedDatabase, status)
                                  ? DatabaseHint::notFound
                                  : hintOf(run->database, status);
    printDatabaseFailure(console, failedDatabase, status, run->places, hint);
    return -1;
  }

  // The trips are refused if they changed while they were read, and the
  // set if any of its paths leads elsewhere by now.
  bool formatFailed = false;
  status = run->format->writer->writeTrips({&run->database, &run->tripOffsets, run->tripLayouts},
                                           &run->output, &formatFailed);
  const DatabaseAccess& access = run->system->databases;
  if (status == DatabaseStatus::ok && !access.unchanged(access.context, &run->database)) {
    status = DatabaseStatus::unreadable;
  }
  closeDatabaseFile(&run->database);
  DatabaseHint hint = hintOf(run->database, status);
  if (status == DatabaseStatus::ok) {
    failedDatabase = firstChangedDatabase(*run);
    if (failedDatabase >= 0) status = DatabaseStatus::unreadable;
  }
  const bool written = flushCsvOutput(&run->output) && !formatFailed;
  if (status != DatabaseStatus::ok || !written) {
    abandonOutputFile(&run->place, &run->file);
    releaseOutputPlace(&run->place);
    if (status != DatabaseStatus::ok) {
      printDatabaseFailure(console, failedDatabase, status, run->places, hint);
    } else {
      printCannotWrite(console, run->places);
    }
    return -1;
  }
  const bool finished = run->system->finishOutput(run->system->context, &run->place, &run->file);
  releaseOutputPlace(&run->place);
  if (!finished) {
    printCannotWrite(console, run->places);
    return -1;
  }
  printSuccess(console, run->places);
  return 0;
}

}  // namespace

int runConversion(int argumentCount, const NativeChar* const* arguments, std::FILE* console,
                  std::FILE* errors, const RunSystem& system) {
  static Conversion run;
  run.system = &system;
  readCommandLine(argumentCount, arguments, kNativePaths, &run.commandLine);
  run.format = &outputFormat(run.commandLine.format);
  switch (run.commandLine.action) {
    case CommandAction::showUsage:
      printUsage(console);
      return 0;
    case CommandAction::showVersion:
      printVersion(console);
      return 0;
    case CommandAction::refuse:
      printArgumentProblem(console, run.commandLine);
      return -1;
    case CommandAction::convert:
      break;
  }
  // Standard output named by a path is standard output itself, whatever is
  // behind it (a pipe, a deleted file, one opened for appending).
  if (meansStandardOutput(run.commandLine.outputPath))
    run.commandLine.outputIsStandardOutput = true;
  // With the CSV file on standard output, by "-o:-" or a path such as
  // /dev/stdout, the message goes beside it, never into the data.
  const bool outputIsConsole =
      run.commandLine.outputIsStandardOutput || namesStream(run.commandLine.outputPath, console);
  return convert(&run, console, outputIsConsole ? errors : console);
}
