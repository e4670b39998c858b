#include "csvexport/conversion_run.h"

#include <cstring>

#include "csvexport/command_line.h"
#include "csvexport/console_messages.h"
#include "csvexport/csv_format.h"
#include "csvexport/output_file.h"
#include "csvexport/trip_record.h"
#include "palmdb/lookup_list.h"
#include "palmdb/palm_database_reader.h"

namespace {

constexpr char kMeansFile[] = "TavikWay.PDB";
constexpr char kPaymentFile[] = "TavikPay.PDB";
constexpr char kCategoryFile[] = "TavikCat.PDB";
constexpr char kTripFile[] = "TavikDB.PDB";

enum DatabaseIndex { kMeans, kPayment, kCategory, kTrip, kDatabaseCount };
constexpr const char* kDatabaseFiles[kDatabaseCount] = {kMeansFile, kPaymentFile, kCategoryFile,
                                                        kTripFile};

// A folder, a separator, the longest file name and the zero byte.
constexpr std::size_t kDatabasePathCapacity = kPathMaxBytes + 1 + sizeof kPaymentFile;

struct DatabasePaths {
  char paths[kDatabaseCount][kDatabasePathCapacity];
};

// Too large for the stack of every platform, and needed once per run.
struct TripTable {
  int count;
  TripRecord records[kTripRecordCapacity];
};
ReferenceLists lists;
TripTable trips;
CsvOutput output;

// Builds each database's path inside `folder`. A folder too long to be
// used yields paths that name nothing, so that opening them fails.
void makeDatabasePaths(const char* folder, DatabasePaths* paths) {
  const bool usable = pathFits(folder);
  const std::size_t folderLength = usable ? std::strlen(folder) : 0;
  for (int i = 0; i < kDatabaseCount; ++i) {
    char* path = paths->paths[i];
    path[0] = '\0';
    if (!usable) continue;
    std::size_t length = 0;
    if (folderLength > 0) {
      std::memcpy(path, folder, folderLength);
      path[folderLength] = '/';
      length = folderLength + 1;
    }
    std::memcpy(path + length, kDatabaseFiles[i], std::strlen(kDatabaseFiles[i]) + 1);
  }
}

bool outputWouldReplaceDatabase(const char* outputPath, const DatabasePaths& paths) {
  for (int i = 0; i < kDatabaseCount; ++i) {
    if (isSameExistingFile(outputPath, paths.paths[i])) return true;
  }
  return false;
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
  DatabasePaths paths;
  makeDatabasePaths(commandLine.inputFolder, &paths);
  if (!pathFits(commandLine.outputPath) ||
      outputWouldReplaceDatabase(commandLine.outputPath, paths)) {
    printCannotCreate(console);
    return -1;
  }
  std::FILE* csv = std::fopen(commandLine.outputPath, "wb");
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
    printCannotWrite(console);
    return -1;
  }
  printSuccess(console);
  return 0;
}
