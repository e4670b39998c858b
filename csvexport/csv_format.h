// The CSV file, in one of two formats. Both have the same header, the same
// rows in the same order and the same content:
//
//   header  分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済
//   row     category,means, date, departure, arrival, cost, payment,
//           duration, remarks, roundTrip, settled
//
// A key without a name is written as "-----"; numbers are signed decimals.
// Lines end with CR LF.
//
// classic (Shift_JIS, the default): no byte-order mark; column 1 has no
// separator, column 2 a bare ",", every later column ", " (the header has
// bare commas). Texts and names are copied byte for byte, except that every
// line feed becomes CR LF; a carriage return alone stays as it is. Nothing
// is quoted.
//
// UTF-8: a byte-order mark (EF BB BF), then every column after a bare ",".
// Texts and names are decoded as code page 932. A field holding a comma, a
// double quote, a CR or an LF is put in double quotes, each double quote
// inside doubled; its line breaks stay as stored.

#ifndef TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_
#define TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "csvexport/trip_record.h"
#include "palmdb/lookup_list.h"

enum class CsvFormat { shiftJis, utf8 };

// The most bytes one text of `length` bytes can take in the file: three for
// each byte (a byte decoded to U+FFFD; a line feed as CR LF takes two) and
// two quotes.
constexpr std::size_t fieldCapacity(std::size_t length) { return 3 * length + 2; }

// The longest row: every text at full length, the separators, four numbers
// of 11 characters ("-2147483648") and the line end.
constexpr std::size_t kRowCapacity =
    3 * fieldCapacity(kNameCapacity - 1) + fieldCapacity(kDateCapacity - 1) +
    3 * fieldCapacity(kTripTextCapacity - 1) + 1 + 9 * 2 + 4 * 11 + 2;

// One list's names as they go into the file, each prepared once when the
// list is loaded: what follows the column's separator. They lie one after
// the other, so that only the memory they fill is touched.
constexpr std::size_t kPreparedNameCapacity = fieldCapacity(kNameCapacity - 1);
struct PreparedNames {
  std::uint32_t starts[kLookupSlots];
  std::uint16_t lengths[kLookupSlots];
  char bytes[kLookupSlots * kPreparedNameCapacity];
};

// The three lists and their names in the file's format.
struct ReferenceLists {
  LookupList meansList;
  LookupList paymentList;
  LookupList categoryList;
  PreparedNames means;
  PreparedNames payments;
  PreparedNames categories;
};

// Rows are formatted straight into the buffer and reach the file in blocks
// of 64 KiB, whole pages of the file, with room behind for the row that
// crosses a block's end.
constexpr std::size_t kCsvBlockSize = 64 * 1024;
constexpr std::size_t kCsvBufferSize = kCsvBlockSize + kRowCapacity;

// The CSV file and the bytes not yet written to it.
struct CsvOutput {
  std::FILE* file;
  CsvFormat format;
  std::size_t length;
  bool writeFailed;
  char bytes[kCsvBufferSize];
};

// Starts an empty buffer in front of `file`.
void startCsvOutput(CsvOutput* output, std::FILE* file, CsvFormat format);

// Appends one text field as the output's format writes it.
void appendText(CsvOutput* output, TextView text);

// Appends `value` in signed decimal: a minus sign if negative, no padding.
void appendDecimal(CsvOutput* output, std::int32_t value);

// Appends the header line (after the byte-order mark in UTF-8).
void appendCsvHeader(CsvOutput* output);

// Prepares the names of the first `kLookupSlots` slots of each list in
// `lists` for `format`.
void prepareNames(ReferenceLists* lists, CsvFormat format);

// Appends the row of `record`, as viewTripRecord leaves it, keys resolved
// through `lists` (prepared for the output's format), line end included;
// first writes out a block when the buffer holds one.
void appendTripRow(CsvOutput* output, const TripRecord& record, const ReferenceLists& lists);

// Writes out what is buffered. Returns false if this or any earlier write
// to the file failed.
bool flushCsvOutput(CsvOutput* output);

#endif  // TAVIK2CSV_CSVEXPORT_CSV_FORMAT_H_
