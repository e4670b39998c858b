#include "text/cp932.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

// The expected texts are what Python's bytes.decode("cp932", "replace")
// gives; tools/cp932_decode_check.py compares every byte and pair with it.

namespace {

// Bytes after the room decodeCp932 is given, which it must leave alone.
constexpr char kGuard[] = "guard";

// Decodes `text` into exactly the room the contract promises, followed by
// the guard; fails the test if decodeCp932 wrote past the room or returned
// more than it. The text is copied to a buffer of its own size, without a
// std::string's terminating zero, so that AddressSanitizer and valgrind
// catch a read past its end.
std::string decode(const std::string& text) {
  const std::unique_ptr<unsigned char[]> bytes(new unsigned char[text.size()]);
  std::memcpy(bytes.get(), text.data(), text.size());
  const std::size_t room = kUtf8BytesPerCp932Byte * text.size();
  std::string out(room, '\0');
  out += kGuard;
  const std::size_t length = decodeCp932(bytes.get(), text.size(), &out[0]);
  EXPECT_EQ(out.substr(room), kGuard) << "wrote past the room for " << text.size() << " bytes";
  EXPECT_LE(length, room);
  out.resize(length <= room ? length : room);
  return out;
}

struct DecodingCase {
  const char* what;
  std::string text;
  std::string utf8;
};

void expectDecodings(const std::initializer_list<DecodingCase>& cases) {
  for (const DecodingCase& c : cases) EXPECT_EQ(decode(c.text), c.utf8) << c.what;
}

TEST(DecodeCp932Test, SingleBytes) {
  expectDecodings({
      {"empty", "", ""},
      {"ASCII", "Tokyo 2026/04/06, A-B (x2)", "Tokyo 2026/04/06, A-B (x2)"},
      {"backslash and tilde stay themselves", "C:\\dir~1", "C:\\dir~1"},
      {"control characters", "\t\r\n\x7F", "\t\r\n\x7F"},
      {"a zero byte is U+0000", std::string("a\0b\0", 4), std::string("a\0b\0", 4)},
      {"half-width katakana", "\xA1\xB1\xB2\xB3\xDE\xDF", "｡ｱｲｳﾞﾟ"},
      {"0x80", "\x80", "\u0080"},
      {"0xA0", "\xA0", "\uF8F0"},
      {"0xFD-0xFF", "\xFD\xFE\xFF", "\uF8F1\uF8F2\uF8F3"},
  });
}

TEST(DecodeCp932Test, DoubleByteCharacters) {
  expectDecodings({
      {"kana and kanji", "\x82\xA0\x83\x41\x93\x8C\x8B\x9E", "あア東京"},
      {"trail byte 0x5C", "\x95\x5C\x83\x5C\x94\x5C\x8F\x5C\x97\x5C", "表ソ能十予"},
      {"trail bytes 0x40, 0x7E, 0x80, 0xFC", "\x81\x40\x81\x7E\x81\x80\x88\x9F\x9F\xFC",
       "\u3000×÷亜滌"},
      {"Microsoft's own mappings", "\x81\x5F\x81\x60\x81\x61\x81\x7C\x81\xCA",
       "\uFF3C\uFF5E\u2225\uFF0D\uFFE2"},
      {"NEC special characters", "\x87\x40\x87\x54\x87\x8A\x87\x90", "①Ⅰ㈱≒"},
      {"NEC-selected IBM extensions", "\xED\x40\xEE\xEF", "纊ⅰ"},
      {"IBM extensions", "\xFA\x40\xFA\x5C\xFA\x54\xFC\x4B", "ⅰ纊￢黑"},
      {"user-defined characters", "\xF0\x40\xF0\x7E\xF0\x80\xF9\xFC", "\uE000\uE03E\uE03F\uE757"},
      {"among ASCII", "a\x82\xA0z", "aあz"},
  });
}

TEST(DecodeCp932Test, EachUndecodableByteBecomesOneReplacementCharacter) {
  expectDecodings({
      {"lead byte at the end", "A\x82", "A\uFFFD"},
      {"lead byte alone", "\x81", "\uFFFD"},
      {"user-defined lead byte at the end", "\xF0", "\uFFFD"},
      {"trail byte too low", "\x81\x20", "\uFFFD "},
      {"trail byte 0x7F", "\x82\x7F", "\uFFFD\x7F"},
      {"line feed after a lead byte", "\x82\nx", "\uFFFD\nx"},
      {"zero byte after a lead byte", std::string("\x82\0", 2), std::string("\uFFFD\0", 4)},
      {"trail byte too high", "\x82\xFD", "\uFFFD\uF8F1"},
      {"half-width katakana after a lead byte", "\x81\xB1", "\uFFFD\uFF71"},
      {"unassigned pair", "\x82\xF2", "\uFFFD\uFFFD"},
      {"the trail byte begins a pair of its own", "\x81\xE9\xA0", "\uFFFD鬆"},
      {"... and again", "\x82\xF2\x82\xA0", "\uFFFD\uE1B9\uF8F0"},
      {"0x85, 0x86, 0xEB, 0xEC, 0xEF begin no character",
       "\x85\x40\x86\x40\xEB\x40\xEC\x40\xEF\x40", "\uFFFD@\uFFFD@\uFFFD@\uFFFD@\uFFFD@"},
      {"... before a lead byte at the end", "\x86\xF0", "\uFFFD\uFFFD"},
      {"... and the byte after one begins a pair", "\xEB\x9F\xEF", "\uFFFD滂"},
  });
}

TEST(DecodeCp932Test, ThreeBytesPerInputByteAreEnough) {
  // U+FFFD and U+F8F1-U+F8F3 are the longest: three bytes from one.
  EXPECT_EQ(decode("\xFD\xFE\xFF\x81"), "\uF8F1\uF8F2\uF8F3\uFFFD");
  // Every pair, decoded into exactly its room: decode() fails the test on
  // any byte written past it.
  for (unsigned lead = 0; lead < 256; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      decode(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
}

TEST(DecodeCp932Test, CharacterAtEveryOffsetOfAnAsciiRun) {
  for (std::size_t before = 0; before <= 40; ++before) {
    for (unsigned after : {0u, 1u, 7u, 8u, 9u, 33u}) {
      const std::string a(before, 'a');
      const std::string z(after, 'z');
      EXPECT_EQ(decode(a + "\x82\xA0" + z), a + "あ" + z) << before << " " << after;
      EXPECT_EQ(decode(a + "\x82" + z), a + "\uFFFD" + z) << before << " " << after;
    }
  }
}

// Marks on "\\" (0x5C) and "!" (0x21): the backslash is also the second
// byte of ソ and 表, which must not count.
constexpr struct TestMarks : AsciiMarks {
  constexpr TestMarks() : AsciiMarks{{}, 0x5D5D5D5D5D5D5D5Du} {
    bits[0x5C] = 1;
    bits[0x21] = 2;
  }
} kTestMarks;

TEST(DecodeCp932Test, NotesTheMarkedBytesOnItsWayAlone) {
  struct Case {
    std::string text;
    unsigned noted;
  };
  const Case cases[] = {
      {"", 0},
      {"\x83\x5C\x95\x5C", 0},                                 // ソ表: trail bytes
      {"\x83\x5C\\", 1},                                       // ソ then a backslash
      {std::string(20, 'a') + "!" + std::string(20, 'b'), 2},  // amid a long run
      {"abcdefgh\x83\x5C!", 2},                                // after pairs, at the end
      {"\x82\xA0\x82\xA0"
       "12!4\x82\xA0\\",
       3},  // amid pairs
  };
  for (const Case& c : cases) {
    char out[3 * 64];
    unsigned noted = 99;
    const std::size_t length =
        decodeCp932Noting(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), out,
                          kTestMarks, &noted);
    EXPECT_EQ(noted, c.noted) << c.text;
    EXPECT_EQ(std::string(out, length), decode(c.text)) << c.text;
  }
}

}  // namespace
