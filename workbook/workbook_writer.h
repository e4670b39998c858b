// The Excel workbook (.xlsx), written through libxlsxwriter: one sheet,
// "旅費精算", with the CSV file's eleven columns and rows
// (csvexport/output_format.h) as typed cells:
//
//   row 1      the eleven titles, bold; the row stays in view (frozen) and
//              carries the autofilter over the whole table
//   texts      category, means, departure, arrival, payment method and
//              remarks: text cells as sheet_cells.h writes them, never a
//              formula; a key without a name is "-----"; an empty text
//              leaves its cell empty
//   date       a date cell shown yyyy/mm/dd when sheetDayNumber takes the
//              text, else a text cell like the others
//   numbers    cost (shown with a thousands separator), time required,
//              round trip, settled: number cells, every 32-bit value exact
//
// Each column is as wide as its title or its widest line, within limits.
// The file holds no clock time: its document dates are fixed, and its zip
// entries carry the library's fixed 1980/01/01, so the same databases give
// the same bytes on every run and system.
//
// The library holds the cells in memory, writes each part of the zip
// into a temporary file of its own first (in the folder it is given; on
// POSIX without a name from the moment it is made, on Windows removed by
// the system when closed), and writes the finished zip to the path it is
// given, which it opens itself.

#ifndef TAVIK2CSV_WORKBOOK_WORKBOOK_WRITER_H_
#define TAVIK2CSV_WORKBOOK_WORKBOOK_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "records/lookup_list.h"
#include "records/trip_record.h"
#include "workbook/sheet_cells.h"

// The library's own types, kept out of the program's headers.
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

constexpr int kSheetColumns = 11;

// One list's names as cell texts (writeCellText), each ending with its
// zero byte, and each name's width; a name that is empty is written as an
// empty cell.
constexpr std::size_t kWorkbookNameCapacity = kCellBytesPerStoredByte * (kNameCapacity - 1) + 1;
struct WorkbookNames {
  std::uint32_t starts[kLookupSlots];
  std::uint8_t widths[kLookupSlots];
  char bytes[kLookupSlots * kWorkbookNameCapacity];
};

// Prepares the names of `list`, as loaded.
void prepareWorkbookNames(const LookupList& list, WorkbookNames* names);

// The three lists, prepared, and the lists themselves for their keys.
struct WorkbookLists {
  const LookupList* means;
  const WorkbookNames* meansNames;
  const LookupList* payments;
  const WorkbookNames* paymentNames;
  const LookupList* categories;
  const WorkbookNames* categoryNames;
};

enum class WorkbookStatus {
  ok,
  cannotCreate,  // the library could not start: memory, or its temporary file
  cannotWrite,   // a cell, its temporary files or the zip failed
};

struct WorkbookWriter {
  lxw_workbook* workbook;
  lxw_worksheet* sheet;
  lxw_format* titleFormat;
  lxw_format* dateFormat;
  lxw_format* costFormat;
  WorkbookLists lists;
  std::uint32_t nextRow;
  bool failed;
  int widths[kSheetColumns];
  char cell[kCellBytesPerStoredByte * kCellTextCapacity + 1];
};

// Starts the workbook that finishWorkbook writes to `path`, with the
// library's temporary files in `temporaryFolder` (both in the bytes the
// library's file calls take: the ANSI code page under mingw), and the title
// row. `lists` stay in use until then. On cannotCreate there is nothing to
// finish.
WorkbookStatus startWorkbook(WorkbookWriter* writer, const char* path, const char* temporaryFolder,
                             const WorkbookLists& lists);

// Adds the row of `trip`. A failure is kept for finishWorkbook.
void addWorkbookRow(WorkbookWriter* writer, const TripRecord& trip);

// Sets the widths and the autofilter, writes the file and frees what the
// library holds. Returns ok, or cannotWrite when a row or the file failed.
WorkbookStatus finishWorkbook(WorkbookWriter* writer);

#endif  // TAVIK2CSV_WORKBOOK_WORKBOOK_WRITER_H_
