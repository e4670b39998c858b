#include "csvexport/csv_format.h"

#include <cstring>

namespace {

// 分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済
// (each double-byte character as its two escaped bytes) and CR LF.
constexpr char kHeader[] =
    "\x95\xAA\x97\xDE,\x8E\xE8\x92\x69,\x93\xFA\x95\x74,\x8F\x6F\x94\xAD\x92\x6E,"
    "\x93\x9E\x92\x85\x92\x6E,\x94\xEF\x97\x70,\x8E\x78\x95\xA5\x95\xFB\x96\x40,"
    "\x8F\x8A\x97\x76\x8E\x9E\x8A\xD4,\x94\xF5\x8D\x6C,\x89\x9D\x95\x9C,"
    "\x90\xB4\x8E\x5A\x8D\xCF\r\n";
constexpr char kNoMatchText[] = "-----";

void appendBytes(RowBuffer* row, const char* bytes, std::size_t length) {
  // The capacity covers the longest possible row; this only keeps a
  // mistake in that sum from ever writing past the buffer.
  if (length > kRowCapacity - row->length) return;
  std::memcpy(row->bytes + row->length, bytes, length);
  row->length += length;
}

void appendSeparator(RowBuffer* row, const char* separator) {
  appendBytes(row, separator, std::strlen(separator));
}

void appendName(RowBuffer* row, const char* separator, const char* name) {
  appendSeparator(row, separator);
  appendText(row, name == nullptr ? kNoMatchText : name);
}

}  // namespace

void appendText(RowBuffer* row, const char* text) {
  const char* rest = text;
  std::size_t restLength = std::strlen(text);
  while (const void* found = std::memchr(rest, '\n', restLength)) {
    const std::size_t runLength = static_cast<std::size_t>(static_cast<const char*>(found) - rest);
    appendBytes(row, rest, runLength);
    appendBytes(row, "\r\n", 2);
    rest += runLength + 1;
    restLength -= runLength + 1;
  }
  appendBytes(row, rest, restLength);
}

void appendDecimal(RowBuffer* row, std::int32_t value) {
  char digits[11];
  std::size_t start = sizeof digits;
  // Work on the magnitude as unsigned so that the most negative value has one.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  appendBytes(row, digits + start, sizeof digits - start);
}

void formatTripRow(const TripRecord& record, const ReferenceLists& lists, RowBuffer* row) {
  row->length = 0;
  appendName(row, "", lookupName(lists.categoryList, record.categoryKey));
  appendName(row, ",", lookupName(lists.meansList, record.meansKey));
  appendSeparator(row, ", ");
  appendText(row, record.date);
  appendSeparator(row, ", ");
  appendText(row, record.departure);
  appendSeparator(row, ", ");
  appendText(row, record.arrival);
  appendSeparator(row, ", ");
  appendDecimal(row, record.cost);
  appendName(row, ", ", lookupName(lists.paymentList, record.paymentKey));
  appendSeparator(row, ", ");
  appendDecimal(row, record.duration);
  appendSeparator(row, ", ");
  appendText(row, record.remarks);
  appendSeparator(row, ", ");
  appendDecimal(row, record.roundTrip);
  appendSeparator(row, ", ");
  appendDecimal(row, record.settled);
  appendBytes(row, "\r\n", 2);
}

void writeCsvHeader(std::FILE* csv) { std::fwrite(kHeader, 1, sizeof kHeader - 1, csv); }

void writeTripRow(std::FILE* csv, const TripRecord& record, const ReferenceLists& lists) {
  RowBuffer row;
  formatTripRow(record, lists, &row);
  std::fwrite(row.bytes, 1, row.length, csv);
}
