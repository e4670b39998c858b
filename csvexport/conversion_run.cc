#include "csvexport/conversion_run.h"

#include "csvexport/command_line.h"
#include "csvexport/console_messages.h"
#include "csvexport/csv_output.h"
#include "csvexport/database_names.h"
#include "csvexport/output_guard.h"
#include "csvexport/trip_record.h"
#include "csvexport/trip_row.h"
#include "csvexport/usage.h"
#include "palmdb/lookup_list.h"
#include "palmdb/palm_database_reader.h"
#include "platform/files.h"

namespace {

// Each database's path inside the input folder; null where the folder and
// the name do not fit a path together. The paths lie one after the other,
// so that short ones share a page of memory.
struct DatabasePaths {
  const NativeChar* paths[kDatabaseCount];
  NativeChar buffer[kDatabaseCount * kPathCapacity];
};

// Everything one run holds, in one place. Too large for the stack of every
// platform, so the run keeps it in static storage.
struct Conversion {
  CommandLine commandLine;
  DatabasePaths databases;
  ReferenceLists lists;
  // Each database in turn, the lists first and then the trips.
  DatabaseFile database;
  RecordOffsetList tripOffsets;
  TripLayout tripLayouts[kTripRecordCapacity];
  CsvOutput output;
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
    if (fits && identifyFile(path, &unused) == FileLookup::missing &&
        findNameIgnoringCase(folder, name, found, kPathCapacity)) {
      fits = joinPath(folder, found, kNativePaths, path, kPathCapacity);
    }
    databases->paths[i] = fits ? path : nullptr;
    if (fits) path += nativeLength(path) + 1;
  }
}

// After a failure the file may end in the middle of a row: it is written
// again, holding the header line alone.
void rewriteHeaderOnly(Conversion* run) {
  // Standard output cannot be written again.
  if (run->commandLine.outputIsStandardOutput) return;
  std::FILE* csv = openNativeFile(run->commandLine.outputPath, true);
  if (csv == nullptr) return;
  startCsvOutput(&run->output, csv, run->commandLine.format);
  appendCsvHeader(&run->output);
  flushCsvOutput(&run->output);
  std::fclose(csv);
}

DatabaseStatus loadReferenceLists(Conversion* run, int* failedDatabase) {
  NameColumn* const columns[] = {&run->lists.means, &run->lists.payments, &run->lists.categories};
  for (int i = kMeans; i <= kCategory; ++i) {
    const DatabaseStatus status =
        loadLookupList(run->databases.paths[i], &run->database, &columns[i]->list);
    if (status != DatabaseStatus::ok) {
      *failedDatabase = i;
      return status;
    }
    prepareNames(columns[i], run->commandLine.format);
  }
  return DatabaseStatus::ok;
}

// Opens the trip database and checks every record, so that a refused
// database leaves the CSV file with its header line alone.
DatabaseStatus checkTrips(Conversion* run) {
  if (!openDatabaseFile(run->databases.paths[kTrip], &run->database)) {
    return DatabaseStatus::cannotOpen;
  }
  DatabaseStatus status = readRecordOffsets(&run->database, kTripRecordCapacity, &run->tripOffsets);
  for (int i = 0; status == DatabaseStatus::ok && i < run->tripOffsets.count; ++i) {
    status = checkTripRecord(&run->database, run->tripOffsets.offsets[i], &run->tripLayouts[i]);
  }
  return status;
}

// Views the records again, each written out straight from the bytes just
// read. A record can only fail here if the file changed since it was
// checked.
DatabaseStatus writeTrips(Conversion* run) {
  TripRecord trip;
  for (int i = 0; i < run->tripOffsets.count; ++i) {
    const DatabaseStatus status =
        viewTripRecord(&run->database, run->tripOffsets.offsets[i], run->tripLayouts[i], &trip);
    if (status != DatabaseStatus::ok) return status;
    // Checked records always fit their row.
    if (!appendTripRow(&run->output, trip, run->lists)) return DatabaseStatus::textTooLong;
  }
  return DatabaseStatus::ok;
}

// Opens the CSV file the command line names, unless it may take a
// database's place: standard output for "-o:-".
std::FILE* openCsvFile(Conversion* run, std::FILE* standardOutput) {
  if (run->commandLine.outputIsStandardOutput) return standardOutput;
  if (outputMayReplaceDatabase(run->commandLine.outputPath, run->databases.paths)) return nullptr;
  return openNativeFile(run->commandLine.outputPath, true);
}

// Whether `path` names the file open as `stream`.
bool namesStream(const NativeChar* path, std::FILE* stream) {
  FileIdentity file;
  FileIdentity open;
  return identifyFile(path, &file) == FileLookup::found && identifyStream(stream, &open) &&
         file.volume == open.volume && file.index == open.index;
}

// Closes what openCsvFile opened; standard output is only flushed.
bool closeCsvFile(Conversion* run, std::FILE* csv) {
  if (run->commandLine.outputIsStandardOutput) return std::fflush(csv) == 0 && !std::ferror(csv);
  return std::fclose(csv) == 0;
}

int convert(Conversion* run, std::FILE* standardOutput, std::FILE* console) {
  findDatabases(run->commandLine.inputFolder, &run->databases);
  std::FILE* csv = openCsvFile(run, standardOutput);
  if (csv == nullptr) {
    printCannotCreate(console);
    return -1;
  }
  // The output buffer is the only buffer the bytes pass through.
  std::setvbuf(csv, nullptr, _IONBF, 0);
  startCsvOutput(&run->output, csv, run->commandLine.format);
  appendCsvHeader(&run->output);

  int failedDatabase = kTrip;
  DatabaseStatus status = loadReferenceLists(run, &failedDatabase);
  if (status == DatabaseStatus::ok) status = checkTrips(run);
  if (status != DatabaseStatus::ok) {
    closeDatabaseFile(&run->database);
    flushCsvOutput(&run->output);
    closeCsvFile(run, csv);
    printDatabaseFailure(console, failedDatabase, status);
    return -1;
  }

  status = writeTrips(run);
  closeDatabaseFile(&run->database);
  const bool writeFailed = !flushCsvOutput(&run->output);
  const bool closeFailed = !closeCsvFile(run, csv);
  if (status != DatabaseStatus::ok || writeFailed || closeFailed) {
    rewriteHeaderOnly(run);
    if (status != DatabaseStatus::ok) {
      printDatabaseFailure(console, kTrip, status);
    } else {
      printCannotWrite(console);
    }
    return -1;
  }
  printSuccess(console);
  return 0;
}

}  // namespace

int runConversion(int argumentCount, const NativeChar* const* arguments, std::FILE* console,
                  std::FILE* errors) {
  static Conversion run;
  readCommandLine(argumentCount, arguments, kNativePaths, &run.commandLine);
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
  // With the CSV file on standard output, by "-o:-" or a path such as
  // /dev/stdout, the message goes beside it, never into the data.
  const bool outputIsConsole =
      run.commandLine.outputIsStandardOutput || namesStream(run.commandLine.outputPath, console);
  return convert(&run, console, outputIsConsole ? errors : console);
}
