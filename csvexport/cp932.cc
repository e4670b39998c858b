#include "csvexport/cp932.h"

#include <cstring>

namespace {

constexpr std::uint8_t kReplacementCharacter[4] = {0xEF, 0xBF, 0xBD, 3};

// Copies a character's three bytes, of which the first `utf8[3]` count.
// Writing all three is safe: every input byte has room for three.
char* putCharacter(char* out, const std::uint8_t* utf8) {
  std::memcpy(out, utf8, 3);
  return out + utf8[3];
}

// Copies the bytes below 0x80 from `i` on, which are the same in UTF-8:
// eight at a time while none of the eight has its top bit set (a test that
// holds in either byte order), then one at a time.
std::size_t copyAscii(const unsigned char* text, std::size_t i, std::size_t length, char** out) {
  while (length - i >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text + i, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
    std::memcpy(*out, text + i, 8);
    *out += 8;
    i += 8;
  }
  while (i < length && text[i] < 0x80) *(*out)++ = static_cast<char>(text[i++]);
  return i;
}

}  // namespace

std::size_t decodeCp932(const unsigned char* text, std::size_t length, char* out) {
  char* const start = out;
  std::size_t i = 0;
  while (i < length) {
    const unsigned byte = text[i];
    if (byte < 0x80) {
      i = copyAscii(text, i, length, &out);
      continue;
    }
    // Pairs one after the other, as Japanese text is: each is one
    // character, whose whole entry, count included, fits in the room of its
    // two bytes.
    const std::size_t before = i;
    while (length - i >= 2) {
      const std::uint8_t* pair = kCp932Pairs[kCp932LeadRow[text[i]]][text[i + 1]];
      if (pair[3] == 0) break;
      std::memcpy(out, pair, 4);
      out += pair[3];
      i += 2;
    }
    if (i != before) continue;
    const unsigned row = kCp932LeadRow[byte];
    // A single-byte character, or U+FFFD for a byte that is none: a lead
    // byte whose pair is no character becomes U+FFFD alone, and the next
    // byte is decoded afresh, since it may begin a pair itself.
    out = putCharacter(out, row != 0 ? kReplacementCharacter : kCp932ByteAlone[byte - 0x80]);
    ++i;
  }
  return static_cast<std::size_t>(out - start);
}
