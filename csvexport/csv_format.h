// The CSV file: Shift_JIS bytes, CR LF line ends, nothing quoted.
//
//   header  分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済
//   row     category,means, date, departure, arrival, cost, payment,
//           duration, remarks, roundTrip, settled
//
// Column 1 has no separator, column 2 a bare ",", every later column ", ".
// A key without a name is written as "-----" after its separator. Texts and
// names are copied byte for byte except that every line feed becomes
// CR LF; a carriage return alone stays as it is. Numbers are signed
// decimals.

#ifndef TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_
#define TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "csvexport/trip_record.h"
#include "palmdb/lookup_list.h"

struct ReferenceLists {
  LookupList meansList;
  LookupList paymentList;
  LookupList categoryList;
};

// The longest row: every text at full length and made of line feeds (each
// written as two bytes), the separators, four numbers of 11 characters
// ("-2147483648") and the line end.
constexpr std::size_t kRowCapacity =
    2 * (3 * (kNameCapacity - 1) + (kDateCapacity - 1) + 3 * (kTripTextCapacity - 1)) + 1 + 9 * 2 +
    4 * 11 + 2;

// Rows are formatted straight into this buffer and reach the file in
// blocks of up to this size.
constexpr std::size_t kCsvBufferSize = 64 * 1024;
static_assert(kCsvBufferSize >= 2 * kRowCapacity, "a row always fits after a flush");

// The CSV file and the bytes not yet written to it.
struct CsvOutput {
  std::FILE* file;
  std::size_t length;
  bool writeFailed;
  char bytes[kCsvBufferSize];
};

// Starts an empty buffer in front of `file`.
void startCsvOutput(CsvOutput* output, std::FILE* file);

// Appends `text` up to its zero byte, each line feed as CR LF.
void appendText(CsvOutput* output, const char* text);

// Appends `value` in signed decimal: a minus sign if negative, no padding.
void appendDecimal(CsvOutput* output, std::int32_t value);

// Appends the header line.
void appendCsvHeader(CsvOutput* output);

// Appends the row of `record`, keys resolved through `lists`, line end
// included; writes out what is buffered first when the row might not fit.
void appendTripRow(CsvOutput* output, const TripRecord& record, const ReferenceLists& lists);

// Writes out what is buffered. Returns false if this or any earlier write
// to the file failed.
bool flushCsvOutput(CsvOutput* output);

#endif  // TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_
