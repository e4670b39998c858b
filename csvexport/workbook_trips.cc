#include "csvexport/workbook_trips.h"

#include "platform/interrupts.h"
#include "platform/quiet_errors.h"
#include "platform/scratch_file.h"
#include "workbook/workbook_writer.h"

namespace {

// The workbook of the run under way: the lists' names, prepared in load
// order, the writer, and the scratch file the library writes to.
struct Workbook {
  WorkbookNames names[3];
  WorkbookLists lists;
  WorkbookWriter writer;
  ScratchFile scratch;
};
Workbook workbook;

// The workbook's cells come whole at the end; nothing goes before them.
void begin(CsvOutput*) {}

void prepare(const LoadedLists& lists) {
  prepareWorkbookNames(*lists.means, &workbook.names[0]);
  prepareWorkbookNames(*lists.payments, &workbook.names[1]);
  prepareWorkbookNames(*lists.categories, &workbook.names[2]);
  workbook.lists = {lists.means,        &workbook.names[0], lists.payments,
                    &workbook.names[1], lists.categories,   &workbook.names[2]};
}

// Copies the workbook from the scratch file into the output, through the
// output's buffer and its writes.
bool copyWorkbook(CsvOutput* output) {
  long long offset = 0;
  for (;;) {
    char* const start = beginCsvLine(output);
    std::size_t length = 0;
    if (!readScratchFile(&workbook.scratch, offset, start, kCsvLineCapacity, &length)) return false;
    if (length == 0) return true;
    endCsvLine(output, start + length);
    offset += static_cast<long long>(length);
  }
}

// The library's messages are kept from the user; a failure of its own is
// told as the output's write failing.
DatabaseStatus writeTrips(const CheckedTrips& trips, CsvOutput* output, bool* failed) {
  DatabaseStatus status = DatabaseStatus::ok;
  // The library names each of its temporary files for a moment before it
  // unlinks it, and on Windows the scratch file has a name until it is
  // read back: an interruption waits until they are gone, so that it
  // leaves none behind.
  holdInterrupts();
  quietStandardError();
  WorkbookStatus written = WorkbookStatus::cannotCreate;
  if (openScratchFile(&workbook.scratch)) {
    written = startWorkbook(&workbook.writer, workbook.scratch.name, workbook.scratch.folder,
                            workbook.lists);
  }
  if (written == WorkbookStatus::ok) {
    TripRecord trip;
    for (int i = 0; i < trips.offsets->count && status == DatabaseStatus::ok; ++i) {
      status = viewTripRecord(trips.database, trips.offsets->offsets[i], trips.layouts[i], &trip);
      if (status == DatabaseStatus::ok) addWorkbookRow(&workbook.writer, trip);
    }
    written = finishWorkbook(&workbook.writer);
  }
  restoreStandardError();
  *failed =
      written != WorkbookStatus::ok || (status == DatabaseStatus::ok && !copyWorkbook(output));
  closeScratchFile(&workbook.scratch);
  releaseInterrupts();
  return status;
}

}  // namespace

const TripWriter kWorkbookTripWriter = {begin, prepare, writeTrips};
