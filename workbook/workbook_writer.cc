#include "workbook/workbook_writer.h"

#include <xlsxwriter.h>

#include <cstring>

#include "messages/message_texts.h"
#include "text/cp932.h"

namespace {

// The sheet's name: the application's Japanese name, 旅費精算.
constexpr char kSheetName[] = "\xE6\x97\x85\xE8\xB2\xBB\xE7\xB2\xBE\xE7\xAE\x97";
constexpr char kNoMatchText[] = "-----";
// The document's dates: 1980/01/01 00:00:00 UTC, the date of the zip
// entries, in place of the clock's time the library would take.
constexpr time_t kDocumentTime = 315532800;

// Columns in the CSV file's order.
enum Column {
  kCategoryColumn,
  kMeansColumn,
  kDateColumn,
  kDepartureColumn,
  kArrivalColumn,
  kCostColumn,
  kPaymentColumn,
  kDurationColumn,
  kRemarksColumn,
  kRoundTripColumn,
  kSettledColumn,
};

// Room beside the title for the autofilter's button, and the widest a
// column grows for its content (longer texts stay whole in the cell).
constexpr int kFilterButtonWidth = 3;
constexpr int kWidestColumn = 60;
// "yyyy/mm/dd".
constexpr int kDateWidth = 10;

void widen(WorkbookWriter* writer, int column, int width) {
  if (width > kWidestColumn) width = kWidestColumn;
  if (width > writer->widths[column]) writer->widths[column] = width;
}

// Digits, a minus sign, and with `grouped` a comma each three digits.
int numberWidth(std::int32_t value, bool grouped) {
  std::int64_t rest = value < 0 ? -static_cast<std::int64_t>(value) : value;
  int digits = 1;
  while (rest >= 10) {
    rest /= 10;
    ++digits;
  }
  return digits + (grouped ? (digits - 1) / 3 : 0) + (value < 0 ? 1 : 0);
}

void keep(WorkbookWriter* writer, lxw_error error) {
  if (error != LXW_NO_ERROR) writer->failed = true;
}

void writeText(WorkbookWriter* writer, int column, const TextView& text) {
  const std::size_t length = writeCellText(text.bytes, text.length, writer->cell);
  // A text shows no wider than its UTF-8 bytes, and a column no wider
  // than kWidestColumn: most texts need no measuring.
  const int widest = writer->widths[column];
  const bool mayWiden = widest < kWidestColumn;
  if (mayWiden && static_cast<int>(length) > widest) {
    widen(writer, column, cellTextWidth(writer->cell, length));
  }
  // An empty text is no cell; the library leaves it out too.
  if (length == 0) return;
  keep(writer, worksheet_write_string(writer->sheet, writer->nextRow,
                                      static_cast<lxw_col_t>(column), writer->cell, nullptr));
}

void writeName(WorkbookWriter* writer, int column, const LookupList& list,
               const WorkbookNames& names, std::int32_t key) {
  const int slot = lookupSlot(list, key);
  const char* const name = slot < 0 ? kNoMatchText : names.bytes + names.starts[slot];
  widen(writer, column, slot < 0 ? static_cast<int>(sizeof kNoMatchText - 1) : names.widths[slot]);
  if (*name == '\0') return;
  keep(writer, worksheet_write_string(writer->sheet, writer->nextRow,
                                      static_cast<lxw_col_t>(column), name, nullptr));
}

void writeNumber(WorkbookWriter* writer, int column, std::int32_t value, lxw_format* format) {
  widen(writer, column, numberWidth(value, format != nullptr));
  keep(writer, worksheet_write_number(writer->sheet, writer->nextRow,
                                      static_cast<lxw_col_t>(column), value, format));
}

void writeDate(WorkbookWriter* writer, const TextView& date) {
  const std::int32_t day = sheetDayNumber(date.bytes, date.length);
  if (day == 0) {
    writeText(writer, kDateColumn, date);
    return;
  }
  widen(writer, kDateColumn, kDateWidth);
  keep(writer, worksheet_write_number(writer->sheet, writer->nextRow, kDateColumn, day,
                                      writer->dateFormat));
}

// The titles: the CSV header's, decoded and split at its commas.
void writeTitles(WorkbookWriter* writer) {
  char decoded[kUtf8BytesPerCp932Byte * sizeof kCsvHeader];
  const std::size_t length = decodeCp932(reinterpret_cast<const unsigned char*>(kCsvHeader),
                                         sizeof kCsvHeader - 1, decoded);
  std::size_t start = 0;
  int column = 0;
  for (std::size_t i = 0; i <= length && column < kSheetColumns; ++i) {
    if (i < length && decoded[i] != ',' && decoded[i] != '\r') continue;
    decoded[i] = '\0';
    widen(writer, column, cellTextWidth(decoded + start, i - start) + kFilterButtonWidth);
    keep(writer, worksheet_write_string(writer->sheet, 0, static_cast<lxw_col_t>(column),
                                        decoded + start, writer->titleFormat));
    ++column;
    start = i + 1;
    if (i < length && decoded[i] == '\r') break;
  }
}

}  // namespace

void prepareWorkbookNames(const LookupList& list, WorkbookNames* names) {
  std::uint32_t start = 0;
  for (int slot = 0; slot < kLookupSlots && list.keys[slot] != 0; ++slot) {
    const char* const name = list.names[slot];
    const void* zero = std::memchr(name, 0, kNameCapacity);
    const std::size_t length =
        zero == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(zero) - name);
    const std::size_t written = writeCellText(name, length, names->bytes + start);
    const int width = cellTextWidth(names->bytes + start, written);
    names->starts[slot] = start;
    names->widths[slot] = static_cast<std::uint8_t>(width > kWidestColumn ? kWidestColumn : width);
    start += static_cast<std::uint32_t>(written + 1);
  }
}

WorkbookStatus startWorkbook(WorkbookWriter* writer, const char* path, const char* temporaryFolder,
                             const WorkbookLists& lists) {
  writer->lists = lists;
  writer->nextRow = 1;
  writer->failed = false;
  for (int& width : writer->widths) width = 0;
  // The cells stay in memory until the end (about 3 MiB at the most
  // trips), and each text once in the shared strings: a smaller sheet
  // to compress than with every text in its cell, which the library's
  // constant_memory mode writes (half again the time).
  lxw_workbook_options options = {};
  options.constant_memory = LXW_FALSE;
  // The library's option is not const; it only reads it.
  options.tmpdir = const_cast<char*>(temporaryFolder);
  options.use_zip64 = LXW_FALSE;
  writer->workbook = workbook_new_opt(path, &options);
  if (writer->workbook == nullptr) return WorkbookStatus::cannotCreate;
  lxw_doc_properties properties = {};
  properties.created = kDocumentTime;
  writer->sheet = workbook_add_worksheet(writer->workbook, kSheetName);
  writer->titleFormat = workbook_add_format(writer->workbook);
  writer->dateFormat = workbook_add_format(writer->workbook);
  writer->costFormat = workbook_add_format(writer->workbook);
  if (writer->sheet == nullptr || writer->titleFormat == nullptr || writer->dateFormat == nullptr ||
      writer->costFormat == nullptr ||
      workbook_set_properties(writer->workbook, &properties) != LXW_NO_ERROR) {
    // Closing frees everything, the temporary files too; what it writes
    // is never used.
    workbook_close(writer->workbook);
    writer->workbook = nullptr;
    return WorkbookStatus::cannotCreate;
  }
  format_set_bold(writer->titleFormat);
  format_set_num_format(writer->dateFormat, "yyyy/mm/dd");
  format_set_num_format(writer->costFormat, "#,##0");
  writeTitles(writer);
  worksheet_freeze_panes(writer->sheet, 1, 0);
  return WorkbookStatus::ok;
}

void addWorkbookRow(WorkbookWriter* writer, const TripRecord& trip) {
  const WorkbookLists& lists = writer->lists;
  writeName(writer, kCategoryColumn, *lists.categories, *lists.categoryNames, trip.categoryKey);
  writeName(writer, kMeansColumn, *lists.means, *lists.meansNames, trip.meansKey);
  writeDate(writer, trip.date);
  writeText(writer, kDepartureColumn, trip.departure);
  writeText(writer, kArrivalColumn, trip.arrival);
  writeNumber(writer, kCostColumn, trip.cost, writer->costFormat);
  writeName(writer, kPaymentColumn, *lists.payments, *lists.paymentNames, trip.paymentKey);
  writeNumber(writer, kDurationColumn, trip.duration, nullptr);
  writeText(writer, kRemarksColumn, trip.remarks);
  writeNumber(writer, kRoundTripColumn, trip.roundTrip, nullptr);
  writeNumber(writer, kSettledColumn, trip.settled, nullptr);
  ++writer->nextRow;
}

WorkbookStatus finishWorkbook(WorkbookWriter* writer) {
  for (int column = 0; column < kSheetColumns; ++column) {
    // Two units more than the text, for the cell's margins. The library
    // adds its own fraction and prints it as LC_NUMERIC says, which the
    // program leaves at "C".
    keep(writer,
         worksheet_set_column(writer->sheet, static_cast<lxw_col_t>(column),
                              static_cast<lxw_col_t>(column), writer->widths[column] + 2, nullptr));
  }
  keep(writer, worksheet_autofilter(writer->sheet, 0, 0, writer->nextRow - 1, kSheetColumns - 1));
  const lxw_error closed = workbook_close(writer->workbook);
  writer->workbook = nullptr;
  return closed == LXW_NO_ERROR && !writer->failed ? WorkbookStatus::ok
                                                   : WorkbookStatus::cannotWrite;
}
