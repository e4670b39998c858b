// The CSV file's bytes: one field in either CSV format (output_format.h), signed
// decimals, and the buffer in front of the file. It knows fields and
// lines, not trips.
//
// Lines are formatted straight into the buffer, which reaches the file in
// blocks of 64 KiB, whole pages of the file, with room behind for the line
// that crosses a block's end. (The fuzz build sets a small block through
// TAVIK2CSV_CSV_BLOCK_SIZE, so that small inputs write many blocks.)

#ifndef TAVIK2CSV_CSVEXPORT_CSV_OUTPUT_H_
#define TAVIK2CSV_CSVEXPORT_CSV_OUTPUT_H_

#include <cstddef>
#include <cstdint>

#include "csvexport/output_format.h"
#include "csvexport/run_system.h"
#include "platform/output_file.h"

// The most bytes one text of `length` bytes can take in the file: three for
// each byte (a byte decoded to U+FFFD; a line feed as CR LF takes two) and
// two quotes.
constexpr std::size_t fieldCapacity(std::size_t length) { return 3 * length + 2; }

// The most bytes writeDecimal writes: "-2147483648".
constexpr std::size_t kDecimalCapacity = 11;

// Each writer writes at `out`, which has room for what its contract says,
// and returns the end of what it wrote.

// The Shift_JIS field: the `length` bytes at `text` with every line feed as
// CR LF. Room: fieldCapacity(length).
char* writeSjisField(char* out, const char* text, std::size_t length);

// The UTF-8 field: the bytes decoded as code page 932, in double quotes
// when they hold a comma, a double quote, a CR or an LF, each double quote
// doubled. Room: fieldCapacity(length).
char* writeUtf8Field(char* out, const char* text, std::size_t length);

// The field in `format`. Room: fieldCapacity(length).
char* writeField(char* out, const char* text, std::size_t length, OutputFormat format);

// `value` in signed decimal: a minus sign if negative, no padding. Room:
// kDecimalCapacity.
char* writeDecimal(char* out, std::int32_t value);

#ifdef TAVIK2CSV_CSV_BLOCK_SIZE
constexpr std::size_t kCsvBlockSize = TAVIK2CSV_CSV_BLOCK_SIZE;
#else
constexpr std::size_t kCsvBlockSize = 64 * 1024;
#endif
// The most bytes one line may take.
constexpr std::size_t kCsvLineCapacity = 2048;
// A block's write leaves less than a block behind, and one line fits after.
static_assert(kCsvBlockSize >= kCsvLineCapacity, "a line must fit in a block");

// The CSV file and the bytes not yet written to it.
struct CsvOutput {
  const RunSystem* system;  // whose writeOutput takes each block
  OutputFile* file;
  OutputFormat format;
  std::size_t length;
  bool writeFailed;
  char bytes[kCsvBlockSize + kCsvLineCapacity];
};

// Starts an empty buffer in front of `file`, written through `system`.
void startCsvOutput(CsvOutput* output, const RunSystem* system, OutputFile* file,
                    OutputFormat format);

// Where the next line goes, with room for kCsvLineCapacity bytes; first
// writes out a block when the buffer holds one.
char* beginCsvLine(CsvOutput* output);

// Takes the line written from beginCsvLine's result up to `end` into the
// buffer.
void endCsvLine(CsvOutput* output, const char* end);

// Writes out what is buffered. Returns false if this or any earlier write
// to the file failed.
bool flushCsvOutput(CsvOutput* output);

#endif  // TAVIK2CSV_CSVEXPORT_CSV_OUTPUT_H_
