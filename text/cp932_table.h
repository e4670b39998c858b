// The tables behind decodeCp932 (text/cp932.h), private to the decoder:
// text/cp932_table.cc, which tools/make_cp932_table.py generates from
// Python's codec, defines them.

#ifndef TAVIK2CSV_TEXT_CP932_TABLE_H_
#define TAVIK2CSV_TEXT_CP932_TABLE_H_

#include <cstddef>
#include <cstdint>

// Bytes that begin at least one double-byte character.
constexpr std::size_t kCp932LeadCount = 55;

// Characters as their UTF-8 bytes: three bytes (a two-byte character padded
// with a zero) and then how many of them count; all zeros for none.

// For each byte 0x80-0xFF, the character it is on its own; U+FFFD for a
// byte that is not one (every lead byte among them).
extern const std::uint8_t kCp932ByteAlone[128][4];
// For each lead byte one row, and for each second byte in it the character
// of the pair. Row 0, for the bytes that lead no pair, is all zeros, and so
// is every second byte that ends no pair: one look-up tells.
extern const std::uint8_t kCp932Pairs[kCp932LeadCount + 1][256][4];
// For each byte, its row of kCp932Pairs.
extern const std::uint8_t (*const kCp932PairRows[256])[4];

#endif  // TAVIK2CSV_TEXT_CP932_TABLE_H_
