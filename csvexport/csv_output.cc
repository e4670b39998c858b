#include "csvexport/csv_output.h"

#include <charconv>
#include <cstring>

#include "text/cp932.h"

namespace {

bool writeBytes(const CsvOutput* output, const char* bytes, std::size_t length) {
  return output->system->writeOutput(output->system->context, output->file, bytes, length);
}

char* writeDecoded(char* out, const char* bytes, std::size_t length) {
  return out + decodeCp932(reinterpret_cast<const unsigned char*>(bytes), length, out);
}

}  // namespace

char* writeSjisField(char* out, const char* text, std::size_t length) {
  const char* rest = text;
  const char* const end = text + length;
  while (const void* found = std::memchr(rest, '\n', static_cast<std::size_t>(end - rest))) {
    const char* const lineFeed = static_cast<const char*>(found);
    std::memcpy(out, rest, static_cast<std::size_t>(lineFeed - rest));
    out += lineFeed - rest;
    *out++ = '\r';
    *out++ = '\n';
    rest = lineFeed + 1;
  }
  std::memcpy(out, rest, static_cast<std::size_t>(end - rest));
  return out + (end - rest);
}

// The bytes that decide how a UTF-8 field is written, as bits: a comma, a
// CR or an LF call for quotes, a double quote for quotes and doubling. All
// lie below the hyphen, 0x2D.
constexpr unsigned kSeparatorOrLineBreak = 1;
constexpr unsigned kQuote = 2;
constexpr struct CsvMarks : AsciiMarks {
  constexpr CsvMarks() : AsciiMarks{{}, 0x2D2D2D2D2D2D2D2Du} {
    // Indexed as unsigned char: a plain char subscript draws a warning.
    const unsigned char comma = ',', cr = '\r', lf = '\n', quote = '"';
    bits[comma] = bits[cr] = bits[lf] = kSeparatorOrLineBreak;
    bits[quote] = kQuote;
  }
} kCsvMarks;

// None of the bytes that call for quotes can be the second byte of a
// double-byte character (those are 0x40 and above), so the decoder tells
// them on its way; a field that must be quoted is moved on by one for its
// opening quote.
char* writeUtf8Field(char* out, const char* text, std::size_t length) {
  unsigned specials = 0;
  const std::size_t decoded = decodeCp932Noting(reinterpret_cast<const unsigned char*>(text),
                                                length, out, kCsvMarks, &specials);
  if (specials == 0) return out + decoded;
  if ((specials & kQuote) == 0) {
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
  while (const void* found = std::memchr(text + start, '"', length - start)) {
    const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - text);
    out = writeDecoded(out, text + start, quote - start);
    *out++ = '"';
    *out++ = '"';
    start = quote + 1;
  }
  out = writeDecoded(out, text + start, length - start);
  *out++ = '"';
  return out;
}

char* writeField(char* out, const char* text, std::size_t length, OutputFormat format) {
  return format == OutputFormat::utf8 ? writeUtf8Field(out, text, length)
                                      : writeSjisField(out, text, length);
}

char* writeDecimal(char* out, std::int32_t value) {
  // Room for every int32_t: to_chars cannot fail.
  return std::to_chars(out, out + kDecimalCapacity, value).ptr;
}

void startCsvOutput(CsvOutput* output, const RunSystem* system, OutputFile* file,
                    OutputFormat format) {
  output->system = system;
  output->file = file;
  output->format = format;
  output->length = 0;
  output->writeFailed = false;
}

char* beginCsvLine(CsvOutput* output) {
  if (output->length >= kCsvBlockSize) {
    // The first block goes out, and what follows it moves to the front.
    // After a failure nothing more is written: the run ends with the
    // message, and the file is written again or not at all.
    if (!output->writeFailed && !writeBytes(output, output->bytes, kCsvBlockSize)) {
      output->writeFailed = true;
    }
    output->length -= kCsvBlockSize;
    std::memmove(output->bytes, output->bytes + kCsvBlockSize, output->length);
  }
  return output->bytes + output->length;
}

void endCsvLine(CsvOutput* output, const char* end) {
  output->length = static_cast<std::size_t>(end - output->bytes);
}

bool flushCsvOutput(CsvOutput* output) {
  if (output->length > 0 && !output->writeFailed &&
      !writeBytes(output, output->bytes, output->length)) {
    output->writeFailed = true;
  }
  output->length = 0;
  return !output->writeFailed;
}
