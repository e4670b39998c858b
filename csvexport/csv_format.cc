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

void appendBytes(CsvOutput* output, const char* bytes, std::size_t length) {
  // A row is only begun with room for the longest row; this only keeps a
  // mistake in that sum from ever writing past the buffer.
  if (length > kCsvBufferSize - output->length) return;
  std::memcpy(output->bytes + output->length, bytes, length);
  output->length += length;
}

void appendSeparator(CsvOutput* output, const char* separator) {
  appendBytes(output, separator, std::strlen(separator));
}

void appendName(CsvOutput* output, const char* separator, const char* name) {
  appendSeparator(output, separator);
  appendText(output, name == nullptr ? kNoMatchText : name);
}

}  // namespace

void appendText(CsvOutput* output, const char* text) {
  const std::size_t length = std::strlen(text);
  // Every byte a line feed would double the text; see appendBytes.
  if (length > (kCsvBufferSize - output->length) / 2) return;
  char* out = output->bytes + output->length;
  const char* rest = text;
  const char* const end = text + length;
  while (const void* found = std::memchr(rest, '\n', static_cast<std::size_t>(end - rest))) {
    const char* lineFeed = static_cast<const char*>(found);
    std::memcpy(out, rest, static_cast<std::size_t>(lineFeed - rest));
    out += lineFeed - rest;
    *out++ = '\r';
    *out++ = '\n';
    rest = lineFeed + 1;
  }
  std::memcpy(out, rest, static_cast<std::size_t>(end - rest));
  out += end - rest;
  output->length = static_cast<std::size_t>(out - output->bytes);
}

void appendDecimal(CsvOutput* output, std::int32_t value) {
  // "00" to "99": two digits per division.
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[11];
  std::size_t start = sizeof digits;
  // Work on the magnitude as unsigned so that the most negative value has one.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  while (magnitude >= 100) {
    const std::uint32_t pair = magnitude % 100 * 2;
    magnitude /= 100;
    digits[--start] = kDigitPairs[pair + 1];
    digits[--start] = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    digits[--start] = kDigitPairs[magnitude * 2 + 1];
    digits[--start] = kDigitPairs[magnitude * 2];
  } else {
    digits[--start] = static_cast<char>('0' + magnitude);
  }
  if (value < 0) digits[--start] = '-';
  appendBytes(output, digits + start, sizeof digits - start);
}

void startCsvOutput(CsvOutput* output, std::FILE* file) {
  output->file = file;
  output->length = 0;
  output->writeFailed = false;
}

void appendCsvHeader(CsvOutput* output) { appendBytes(output, kHeader, sizeof kHeader - 1); }

void appendTripRow(CsvOutput* output, const TripRecord& record, const ReferenceLists& lists) {
  if (kCsvBufferSize - output->length < kRowCapacity) flushCsvOutput(output);
  appendName(output, "", lookupName(lists.categoryList, record.categoryKey));
  appendName(output, ",", lookupName(lists.meansList, record.meansKey));
  appendSeparator(output, ", ");
  appendText(output, record.date);
  appendSeparator(output, ", ");
  appendText(output, record.departure);
  appendSeparator(output, ", ");
  appendText(output, record.arrival);
  appendSeparator(output, ", ");
  appendDecimal(output, record.cost);
  appendName(output, ", ", lookupName(lists.paymentList, record.paymentKey));
  appendSeparator(output, ", ");
  appendDecimal(output, record.duration);
  appendSeparator(output, ", ");
  appendText(output, record.remarks);
  appendSeparator(output, ", ");
  appendDecimal(output, record.roundTrip);
  appendSeparator(output, ", ");
  appendDecimal(output, record.settled);
  appendBytes(output, "\r\n", 2);
}

bool flushCsvOutput(CsvOutput* output) {
  if (output->length > 0 &&
      std::fwrite(output->bytes, 1, output->length, output->file) != output->length) {
    output->writeFailed = true;
  }
  output->length = 0;
  return !output->writeFailed;
}
