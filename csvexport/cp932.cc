#include "csvexport/cp932.h"

#include <cstring>

namespace {

constexpr std::uint16_t kReplacementCharacter = 0xFFFD;

// Writes `codePoint` (U+0080 to U+FFFF) as two or three UTF-8 bytes.
char* putUtf8(char* out, unsigned codePoint) {
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | codePoint >> 6);
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return out + 2;
  }
  out[0] = static_cast<char>(0xE0 | codePoint >> 12);
  out[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return out + 3;
}

}  // namespace

std::size_t decodeCp932(const unsigned char* text, std::size_t length, char* out) {
  char* const start = out;
  std::size_t i = 0;
  while (i < length) {
    // Bytes below 0x80 are the same in UTF-8: copied eight at a time while
    // none of the eight has its top bit set (a test that holds in either
    // byte order), then one at a time up to the next other byte.
    if (text[i] < 0x80) {
      while (length - i >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, text + i, 8);
        if ((eight & 0x8080808080808080u) != 0) break;
        std::memcpy(out, text + i, 8);
        out += 8;
        i += 8;
      }
      while (i < length && text[i] < 0x80) *out++ = static_cast<char>(text[i++]);
      continue;
    }
    const unsigned byte = text[i];
    const unsigned row = kCp932LeadRow[byte];
    if (row == 0) {
      // A single-byte character, or U+FFFD for a byte that is none.
      out = putUtf8(out, kCp932ByteAlone[byte - 0x80]);
      ++i;
      continue;
    }
    // A lead byte. The pair is one character, or the lead byte alone becomes
    // U+FFFD and the next byte is decoded afresh: it may begin a pair itself.
    unsigned codePoint = kReplacementCharacter;
    std::size_t used = 1;
    if (length - i >= 2) {
      const unsigned trail = text[i + 1];
      if (trail >= kCp932FirstTrail && trail - kCp932FirstTrail < kCp932TrailCount) {
        const std::uint16_t pair = kCp932Pairs[row - 1][trail - kCp932FirstTrail];
        if (pair != 0) {
          codePoint = pair;
          used = 2;
        }
      }
    }
    out = putUtf8(out, codePoint);
    i += used;
  }
  return static_cast<std::size_t>(out - start);
}
