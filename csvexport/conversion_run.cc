#include "csvexport/conversion_run.h"

#include "csvexport/command_line.h"
#include "csvexport/console_messages.h"
#include "csvexport/csv_format.h"
#include "csvexport/database_names.h"
#include "csvexport/output_guard.h"
#include "csvexport/trip_record.h"
#include "palmdb/lookup_list.h"
#include "palmdb/native_path.h"
#include "palmdb/palm_database_reader.h"

namespace {

// Each database's path inside the input folder; null where the folder and
// the name do not fit a path together.
struct DatabasePaths {
  const char* paths[kDatabaseCount];
  char buffers[kDatabaseCount][kPathCapacity];
};

// Too large for the stack of every platform, and needed once per run.
struct TripTable {
  int count;
  TripRecord records[kTripRecordCapacity];
};
ReferenceLists lists;
TripTable trips;
CsvOutput output;
DatabasePaths databasePaths;

void makeDatabasePaths(const char* folder, DatabasePaths* paths) {
  for (int i = 0; i < kDatabaseCount; ++i) {
    char* buffer = paths->buffers[i];
    const bool fits = joinPath(folder, kDatabaseFiles[i], kNativePaths, buffer, kPathCapacity);
    paths->paths[i] = fits ? buffer : nullptr;
  }
}

// After a failed write the file may end in the middle of a row: it is
// written again, holding the header line alone.
void rewriteHeaderOnly(const char* outputPath) {
  std::FILE* csv = openNativeFile(outputPath, true);
  if (csv == nullptr) return;
  startCsvOutput(&output, csv);
  appendCsvHeader(&output);
  flushCsvOutput(&output);
  std::fclose(csv);
}

// Every record is read and checked before the first row is written, so a
// refused database leaves the CSV file with its header line alone.
DatabaseStatus readTripTable(const char* path, TripTable* table) {
  table->count = 0;
  DatabaseFile database;
  if (!openDatabaseFile(path, &database)) return DatabaseStatus::cannotOpen;
  RecordOffsetList offsets;
  DatabaseStatus status = readRecordOffsets(&database, kTripRecordCapacity, &offsets);
  for (int i = 0; status == DatabaseStatus::ok && i < offsets.count; ++i) {
    status = readTripRecord(&database, offsets.offsets[i], &table->records[i]);
  }
  closeDatabaseFile(&database);
  if (status == DatabaseStatus::ok) table->count = offsets.count;
  return status;
}

DatabaseStatus loadDatabases(const DatabasePaths& paths, int* failedDatabase) {
  LookupList* const targets[] = {&lists.meansList, &lists.paymentList, &lists.categoryList};
  for (int i = kMeans; i <= kCategory; ++i) {
    const DatabaseStatus status = loadLookupList(paths.paths[i], targets[i]);
    if (status != DatabaseStatus::ok) {
      *failedDatabase = i;
      return status;
    }
  }
  *failedDatabase = kTrip;
  return readTripTable(paths.paths[kTrip], &trips);
}

}  // namespace

int runConversion(int argumentCount, const char* const* arguments, std::FILE* console) {
  const CommandLine commandLine = parseCommandLine(argumentCount, arguments);
  DatabasePaths& paths = databasePaths;
  makeDatabasePaths(commandLine.inputFolder, &paths);
  if (outputMayReplaceDatabase(commandLine.outputPath, paths.paths)) {
    printCannotCreate(console);
    return -1;
  }
  std::FILE* csv = openNativeFile(commandLine.outputPath, true);
  if (csv == nullptr) {
    printCannotCreate(console);
    return -1;
  }
  // The output buffer is the only buffer the bytes pass through.
  std::setvbuf(csv, nullptr, _IONBF, 0);
  startCsvOutput(&output, csv);
  appendCsvHeader(&output);

  int failedDatabase = 0;
  const DatabaseStatus status = loadDatabases(paths, &failedDatabase);
  if (status != DatabaseStatus::ok) {
    flushCsvOutput(&output);
    std::fclose(csv);
    printDatabaseFailure(console, kDatabaseFiles[failedDatabase], status);
    return -1;
  }

  for (int i = 0; i < trips.count; ++i) appendTripRow(&output, trips.records[i], lists);
  const bool writeFailed = !flushCsvOutput(&output);
  const bool closeFailed = std::fclose(csv) != 0;
  if (writeFailed || closeFailed) {
    rewriteHeaderOnly(commandLine.outputPath);
    printCannotWrite(console);
    return -1;
  }
  printSuccess(console);
  return 0;
}
