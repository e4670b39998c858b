// Shift_JIS text as Microsoft's code page 932, decoded to UTF-8 exactly as
// Python's bytes.decode("cp932", "replace") decodes it:
//
//   0x00-0x80            the code point of the same value
//   0xA0                 U+F8F0
//   0xA1-0xDF            half-width katakana, U+FF61-U+FF9F
//   0xFD-0xFF            U+F8F1-U+F8F3
//   lead byte, trail     the pair's character: JIS X 0208, the NEC and IBM
//                        extensions, and 0xF040-0xF9FC the user-defined
//                        characters U+E000-U+E757
//   anything else        U+FFFD in place of one byte, decoding going on
//                        with the next: a lead byte whose pair is no
//                        character, a lead byte at the end, 0x85, 0x86,
//                        0xEB, 0xEC, 0xEF alone or followed by anything

#ifndef TAVIK2CSV_TEXT_CP932_H_
#define TAVIK2CSV_TEXT_CP932_H_

#include <cstddef>
#include <cstdint>

// Most UTF-8 bytes one input byte can become (a lone byte → U+FFFD, 3 bytes).
constexpr std::size_t kUtf8BytesPerCp932Byte = 3;

// Decodes the `length` bytes at `text` as code page 932, as Python's
// bytes.decode("cp932", "replace") does, and writes the UTF-8 to `out`,
// which has room for kUtf8BytesPerCp932Byte * length bytes. Returns the
// number of bytes written. A zero byte is decoded like any other (U+0000).
std::size_t decodeCp932(const unsigned char* text, std::size_t length, char* out);

// Bytes below 0x80 that a caller wants noted while a text is decoded, as
// bits: none of them can be the second byte of a pair, so the decoder sees
// each on its way. `belowEach` holds, in each of its eight bytes, a value
// above every marked byte (0x80 at most), which lets a run of eight bytes
// at or above it pass at once.
struct AsciiMarks {
  unsigned char bits[0x80];
  std::uint64_t belowEach;
};

// decodeCp932, telling in `noted` the bits of `marks` that the text's
// bytes carry: one pass where a search and then the decoding would make
// two.
std::size_t decodeCp932Noting(const unsigned char* text, std::size_t length, char* out,
                              const AsciiMarks& marks, unsigned* noted);

#endif  // TAVIK2CSV_TEXT_CP932_H_
