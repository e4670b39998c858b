#include "text/cp932.h"

#include <cstring>

#include "text/cp932_table.h"

namespace {

constexpr std::uint8_t kReplacementCharacter[4] = {0xEF, 0xBF, 0xBD, 3};

// Copies a character's three bytes, of which the first `utf8[3]` count.
// Writing all three is safe: every input byte has room for three.
char* putCharacter(char* out, const std::uint8_t* utf8) {
  std::memcpy(out, utf8, 3);
  return out + utf8[3];
}

// Whether any of the eight bytes in `eight`, all below 0x80, is below the
// byte repeated in `belowEach`: the marked ones are among those, and
// Japanese text rarely holds any.
bool anyBelow(std::uint64_t eight, std::uint64_t belowEach) {
  return ((eight - belowEach) & ~eight & 0x8080808080808080u) != 0;
}

// The decoder; with kNoting it also notes the marks of the bytes it meets.
template <bool kNoting>
std::size_t decode(const unsigned char* text, std::size_t length, char* out,
                   const AsciiMarks* marks, unsigned* noted) {
  char* const start = out;
  const unsigned char* at = text;
  const unsigned char* const end = text + length;
  // Four bytes are left from `at` while `at` is before this: one
  // comparison, where the count left would take a subtraction too.
  const unsigned char* const fourBeforeEnd = end - (length < 3 ? length : 3);
  while (at != end) {
    if (*at < 0x80) {
      // Bytes below 0x80 are the same in UTF-8: copied eight at a time while
      // none of the eight has its top bit set (a test that holds in either
      // byte order), then one at a time.
      while (end - at >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, at, 8);
        if ((eight & 0x8080808080808080u) != 0) break;
        if (kNoting && anyBelow(eight, marks->belowEach)) {
          for (int i = 0; i < 8; ++i) *noted |= marks->bits[at[i]];
        }
        std::memcpy(out, at, 8);
        out += 8;
        at += 8;
      }
      while (at != end && *at < 0x80) {
        if (kNoting) *noted |= marks->bits[*at];
        *out++ = static_cast<char>(*at++);
      }
      continue;
    }
    // Pairs one after the other, as Japanese text is: each is one
    // character, whose whole entry, count included, fits in the room of its
    // two bytes.
    const unsigned char* const pairsStart = at;
    while (at < fourBeforeEnd) {
      // Loads are what this loop waits for: the four bytes come in one
      // (compilers join the byte reads), and both counts are read before
      // anything is written; read after, they would be read again, since
      // for all the compiler knows a write through `out` changed the table.
      const std::uint32_t four = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
                                 std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
      const std::uint8_t* first = kCp932PairRows[four & 0xFF][(four >> 8) & 0xFF];
      const std::uint8_t* second = kCp932PairRows[(four >> 16) & 0xFF][four >> 24];
      const unsigned firstCount = first[3];
      const unsigned secondCount = second[3];
      if (firstCount != 0 && secondCount != 0) {
        std::memcpy(out, first, 4);
        std::memcpy(out + firstCount, second, 4);
        out += firstCount + secondCount;
        at += 4;
      } else if (firstCount != 0) {
        std::memcpy(out, first, 4);
        out += firstCount;
        at += 2;
      } else if (at[0] < 0x80) {
        // Bytes below 0x80 amid pairs, as digits among kanji: a short run,
        // copied here rather than by leaving the pairs.
        do {
          if (kNoting) *noted |= marks->bits[*at];
          *out++ = static_cast<char>(*at++);
        } while (at < fourBeforeEnd && *at < 0x80);
      } else {
        break;
      }
    }
    while (end - at >= 2) {
      const std::uint8_t* pair = kCp932PairRows[at[0]][at[1]];
      if (pair[3] == 0) break;
      std::memcpy(out, pair, 4);
      out += pair[3];
      at += 2;
    }
    if (at != pairsStart) continue;
    // A single-byte character, or U+FFFD for a byte that is none: a lead
    // byte whose pair is no character becomes U+FFFD alone, and the next
    // byte is decoded afresh, since it may begin a pair itself.
    out = putCharacter(out, kCp932PairRows[*at] != kCp932Pairs[0] ? kReplacementCharacter
                                                                  : kCp932ByteAlone[*at - 0x80]);
    ++at;
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace

std::size_t decodeCp932(const unsigned char* text, std::size_t length, char* out) {
  return decode<false>(text, length, out, nullptr, nullptr);
}

std::size_t decodeCp932Noting(const unsigned char* text, std::size_t length, char* out,
                              const AsciiMarks& marks, unsigned* noted) {
  *noted = 0;
  return decode<true>(text, length, out, &marks, noted);
}
