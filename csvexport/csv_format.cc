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

// Every line feed as CR LF, every other byte as it is; the first line feed
// is at `firstLineFeed`, or that is `length` when there is none.
char* writeClassicText(char* out, const char* bytes, std::size_t length,
                       std::size_t firstLineFeed) {
  const char* rest = bytes;
  const char* const end = bytes + length;
  const char* lineFeed = bytes + firstLineFeed;
  while (lineFeed != end) {
    out = writeBytes(out, rest, static_cast<std::size_t>(lineFeed - rest));
    *out++ = '\r';
    *out++ = '\n';
    rest = lineFeed + 1;
    const void* found = std::memchr(rest, '\n', static_cast<std::size_t>(end - rest));
    lineFeed = found == nullptr ? end : static_cast<const char*>(found);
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

std::size_t firstLineFeed(TextView text) {
  const void* found = std::memchr(text.bytes, '\n', text.length);
  return found == nullptr ? text.length
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.bytes);
}

char* writeField(char* out, TextView text, CsvFormat format) {
  if (format == CsvFormat::utf8) return writeUtf8Field(out, text.bytes, text.length);
  return writeClassicText(out, text.bytes, text.length, firstLineFeed(text));
}

// The separator in front of columns 3 to 11.
char* writeSeparator(char* out, CsvFormat format) {
  *out++ = ',';
  if (format == CsvFormat::shiftJis) *out++ = ' ';
  return out;
}

// "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* writePair(char* out, std::uint64_t pair) {
  std::memcpy(out, kDigitPairs + 2 * pair, 2);
  return out + 2;
}

// Writes `value`, below 10^8, in `count` digits (1 to 8), with leading
// zeros where it has fewer. Without a division: `value` over 100 to the
// power of the pairs after the first digits is taken as a fixed-point number
// with 47 fraction bits, and each further pair is the integer part of the
// fraction times 100. The scale is rounded up, which adds less than
// value / 2^47 < 10^8 / 2^47 < 10^-6: too little to carry into any digit
// of up to eight.
template <int count>
char* writeDigits(char* out, std::uint32_t value) {
  constexpr int kFractionBits = 47;
  constexpr std::uint64_t kOne = std::uint64_t{1} << kFractionBits;
  constexpr int kPairs = (count - 1) / 2;
  constexpr std::uint64_t kScale = kPairs == 0   ? kOne
                                   : kPairs == 1 ? kOne / 100 + 1
                                   : kPairs == 2 ? kOne / 10000 + 1
                                                 : kOne / 1000000 + 1;
  std::uint64_t fixed = value * kScale;
  if (count % 2 == 1) {
    *out++ = static_cast<char>('0' + (fixed >> kFractionBits));
  } else {
    out = writePair(out, fixed >> kFractionBits);
  }
  // Unrolled by hand: compilers keep the longest as a loop.
  auto nextPair = [&]() {
    fixed = (fixed & (kOne - 1)) * 100;
    out = writePair(out, fixed >> kFractionBits);
  };
  if constexpr (kPairs >= 1) nextPair();
  if constexpr (kPairs >= 2) nextPair();
  if constexpr (kPairs >= 3) nextPair();
  return out;
}

// Writes `value`, below 10^8, in as many digits as it has; the count is
// found by comparisons, each leading to the writer of that many digits.
char* writeUpToEightDigits(char* out, std::uint32_t value) {
  if (value < 10000) {
    if (value < 100) return value < 10 ? writeDigits<1>(out, value) : writeDigits<2>(out, value);
    return value < 1000 ? writeDigits<3>(out, value) : writeDigits<4>(out, value);
  }
  if (value < 1000000) {
    return value < 100000 ? writeDigits<5>(out, value) : writeDigits<6>(out, value);
  }
  return value < 10000000 ? writeDigits<7>(out, value) : writeDigits<8>(out, value);
}

char* writeDecimal(char* out, std::int32_t value) {
  if (value >= 0 && value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value < 0) *out++ = '-';
  // Work on the magnitude as unsigned so that the most negative value has one.
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  constexpr std::uint32_t kEightDigits = 100000000;
  if (magnitude < kEightDigits) return writeUpToEightDigits(out, magnitude);
  const std::uint32_t high = magnitude / kEightDigits;  // 1 to 42
  out = high < 10 ? writeDigits<1>(out, high) : writeDigits<2>(out, high);
  return writeDigits<8>(out, magnitude - high * kEightDigits);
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
  TripLineFeeds lineFeeds = {};
  if constexpr (format == CsvFormat::shiftJis) lineFeeds = findLineFeeds(record);
  auto writeText = [](char* at, const TextView& text, std::size_t firstLineFeed) {
    if constexpr (format == CsvFormat::shiftJis) {
      return writeClassicText(at, text.bytes, text.length, firstLineFeed);
    } else {
      static_cast<void>(firstLineFeed);
      return writeUtf8Field(at, text.bytes, text.length);
    }
  };
  out = writeName(out, lists.categoryList, lists.categories, record.categoryKey);
  *out++ = ',';
  out = writeName(out, lists.meansList, lists.means, record.meansKey);
  out = writeText(writeSeparator(out, format), record.date, lineFeeds.date);
  out = writeText(writeSeparator(out, format), record.departure, lineFeeds.departure);
  out = writeText(writeSeparator(out, format), record.arrival, lineFeeds.arrival);
  out = writeDecimal(writeSeparator(out, format), record.cost);
  out =
      writeName(writeSeparator(out, format), lists.paymentList, lists.payments, record.paymentKey);
  out = writeDecimal(writeSeparator(out, format), record.duration);
  out = writeText(writeSeparator(out, format), record.remarks, lineFeeds.remarks);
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
