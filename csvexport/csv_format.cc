#include "csvexport/csv_format.h"

#include <cstring>

#include "csvexport/cp932.h"

namespace {

// 分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済
// (each double-byte character as its two escaped bytes) and CR LF.
constexpr char kHeader[] =
    "\x95\xAA\x97\xDE,\x8E\xE8\x92\x69,\x93\xFA\x95\x74,\x8F\x6F\x94\xAD\x92\x6E,"
    "\x93\x9E\x92\x85\x92\x6E,\x94\xEF\x97\x70,\x8E\x78\x95\xA5\x95\xFB\x96\x40,"
    "\x8F\x8A\x97\x76\x8E\x9E\x8A\xD4,\x94\xF5\x8D\x6C,\x89\x9D\x95\x9C,"
    "\x90\xB4\x8E\x5A\x8D\xCF\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kNoMatchText[] = "-----";

// Each of these writes at `out`, which has room enough, and returns the
// end of what it wrote.

char* writeBytes(char* out, const char* bytes, std::size_t length) {
  std::memcpy(out, bytes, length);
  return out + length;
}

// Every line feed as CR LF, every other byte as it is.
char* writeClassicText(char* out, const char* bytes, std::size_t length) {
  const char* rest = bytes;
  const char* const end = bytes + length;
  while (const void* found = std::memchr(rest, '\n', static_cast<std::size_t>(end - rest))) {
    const char* lineFeed = static_cast<const char*>(found);
    out = writeBytes(out, rest, static_cast<std::size_t>(lineFeed - rest));
    *out++ = '\r';
    *out++ = '\n';
    rest = lineFeed + 1;
  }
  return writeBytes(out, rest, static_cast<std::size_t>(end - rest));
}

char* writeDecoded(char* out, const char* bytes, std::size_t length) {
  return out + decodeCp932(reinterpret_cast<const unsigned char*>(bytes), length, out);
}

// Decoded from code page 932, and quoted when it must be. None of the bytes
// that call for quotes can be the second byte of a double-byte character
// (those are 0x40 and above), so the decoder tells them on its way; a field
// that must be quoted is moved on by one for its opening quote.
char* writeUtf8Field(char* out, const char* bytes, std::size_t length) {
  unsigned specials = 0;
  const std::size_t decoded =
      decodeCp932ForCsv(reinterpret_cast<const unsigned char*>(bytes), length, out, &specials);
  if (specials == 0) return out + decoded;
  if ((specials & kCsvQuote) == 0) {
    std::memmove(out + 1, out, decoded);
    out[0] = '"';
    out[decoded + 1] = '"';
    return out + decoded + 2;
  }
  // Each double quote doubled. One never ends a double-byte character, so
  // decoding the pieces between quotes one by one gives what decoding the
  // whole would.
  *out++ = '"';
  std::size_t start = 0;
  while (const void* found = std::memchr(bytes + start, '"', length - start)) {
    const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    out = writeDecoded(out, bytes + start, quote - start);
    *out++ = '"';
    *out++ = '"';
    start = quote + 1;
  }
  out = writeDecoded(out, bytes + start, length - start);
  *out++ = '"';
  return out;
}

char* writeField(char* out, TextView text, CsvFormat format) {
  return format == CsvFormat::shiftJis ? writeClassicText(out, text.bytes, text.length)
                                       : writeUtf8Field(out, text.bytes, text.length);
}

// The separator in front of columns 3 to 11.
char* writeSeparator(char* out, CsvFormat format) {
  *out++ = ',';
  if (format == CsvFormat::shiftJis) *out++ = ' ';
  return out;
}

char* writeDecimal(char* out, std::int32_t value) {
  if (value >= 0 && value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  // "00" to "99": two digits per division.
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The digits end at 11, the most a number takes; eleven bytes are copied
  // from the first whatever the count, which a row's room always allows
  // and a call to copy a count of bytes would cost more than.
  constexpr std::size_t kMostCharacters = 11;
  char digits[2 * kMostCharacters];
  std::size_t start = kMostCharacters;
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
  std::memcpy(out, digits + start, kMostCharacters);
  return out + (kMostCharacters - start);
}

char* writeName(char* out, const LookupList& list, const PreparedNames& names, std::int32_t key) {
  const int slot = lookupSlot(list, key);
  if (slot < 0) return writeBytes(out, kNoMatchText, sizeof kNoMatchText - 1);
  return writeBytes(out, names.bytes + names.starts[slot], names.lengths[slot]);
}

void prepareList(const LookupList& list, CsvFormat format, PreparedNames* names) {
  char* out = names->bytes;
  for (int slot = 0; slot < kLookupSlots && list.keys[slot] != 0; ++slot) {
    const char* name = list.names[slot];
    const void* zero = std::memchr(name, 0, kNameCapacity);
    const std::size_t length =
        zero == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(zero) - name);
    char* const start = out;
    out = writeField(start, {name, length}, format);
    names->starts[slot] = static_cast<std::uint32_t>(start - names->bytes);
    names->lengths[slot] = static_cast<std::uint16_t>(out - start);
  }
}

bool withinCapacities(const TripRecord& record) {
  return record.date.length < kDateCapacity && record.departure.length < kTripTextCapacity &&
         record.arrival.length < kTripTextCapacity && record.remarks.length < kTripTextCapacity;
}

// Writes out the first block and moves what follows it to the front.
void writeBlock(CsvOutput* output) {
  if (std::fwrite(output->bytes, 1, kCsvBlockSize, output->file) != kCsvBlockSize) {
    output->writeFailed = true;
  }
  output->length -= kCsvBlockSize;
  std::memmove(output->bytes, output->bytes + kCsvBlockSize, output->length);
}

// A row in one format, known when compiled, so that no piece asks again.
template <CsvFormat format>
char* writeRow(char* out, const TripRecord& record, const ReferenceLists& lists) {
  out = writeName(out, lists.categoryList, lists.categories, record.categoryKey);
  *out++ = ',';
  out = writeName(out, lists.meansList, lists.means, record.meansKey);
  out = writeField(writeSeparator(out, format), record.date, format);
  out = writeField(writeSeparator(out, format), record.departure, format);
  out = writeField(writeSeparator(out, format), record.arrival, format);
  out = writeDecimal(writeSeparator(out, format), record.cost);
  out =
      writeName(writeSeparator(out, format), lists.paymentList, lists.payments, record.paymentKey);
  out = writeDecimal(writeSeparator(out, format), record.duration);
  out = writeField(writeSeparator(out, format), record.remarks, format);
  out = writeDecimal(writeSeparator(out, format), record.roundTrip);
  out = writeDecimal(writeSeparator(out, format), record.settled);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

}  // namespace

void startCsvOutput(CsvOutput* output, std::FILE* file, CsvFormat format) {
  output->file = file;
  output->format = format;
  output->length = 0;
  output->writeFailed = false;
}

void appendText(CsvOutput* output, TextView text) {
  const std::size_t room = kCsvBufferSize - output->length;
  if (room < 2 || text.length > (room - 2) / 3) return;
  char* const start = output->bytes + output->length;
  output->length += static_cast<std::size_t>(writeField(start, text, output->format) - start);
}

void appendDecimal(CsvOutput* output, std::int32_t value) {
  if (kCsvBufferSize - output->length < 11) return;
  char* const start = output->bytes + output->length;
  output->length += static_cast<std::size_t>(writeDecimal(start, value) - start);
}

void appendCsvHeader(CsvOutput* output) {
  if (kCsvBufferSize - output->length < sizeof kByteOrderMark + fieldCapacity(sizeof kHeader)) {
    return;
  }
  char* out = output->bytes + output->length;
  if (output->format == CsvFormat::shiftJis) {
    out = writeBytes(out, kHeader, sizeof kHeader - 1);
  } else {
    out = writeBytes(out, kByteOrderMark, sizeof kByteOrderMark - 1);
    out = writeDecoded(out, kHeader, sizeof kHeader - 1);
  }
  output->length = static_cast<std::size_t>(out - output->bytes);
}

void prepareNames(ReferenceLists* lists, CsvFormat format) {
  prepareList(lists->meansList, format, &lists->means);
  prepareList(lists->paymentList, format, &lists->payments);
  prepareList(lists->categoryList, format, &lists->categories);
}

void appendTripRow(CsvOutput* output, const TripRecord& record, const ReferenceLists& lists) {
  // Records come from viewTripRecord, whose texts always fit; the row's
  // capacity is counted from that.
  if (!withinCapacities(record)) return;
  if (output->length >= kCsvBlockSize) writeBlock(output);
  char* const start = output->bytes + output->length;
  char* const end = output->format == CsvFormat::shiftJis
                        ? writeRow<CsvFormat::shiftJis>(start, record, lists)
                        : writeRow<CsvFormat::utf8>(start, record, lists);
  output->length += static_cast<std::size_t>(end - start);
}

bool flushCsvOutput(CsvOutput* output) {
  if (output->length > 0 &&
      std::fwrite(output->bytes, 1, output->length, output->file) != output->length) {
    output->writeFailed = true;
  }
  output->length = 0;
  return !output->writeFailed;
}
