/*
 * Checks how stored bytes become sheet cells: their escaped text, its display width and the day
 * number of a date. Each test runs a table of inputs against exact results, except the one on
 * buffer room, which checks bounds. Text and date cases start from stored bytes, while width cases
 * start from UTF-8, the form writeCellText produces.
 */
#include "workbook/sheet_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cellText(const std::string& stored) {
  // Exactly the room the header asks for, filled with '#' so that a missing zero byte shows in the
  // check below.
  std::string out(kCellBytesPerStoredByte * stored.size() + 1, '#');
  const std::size_t length = writeCellText(stored.data(), stored.size(), out.data());
  EXPECT_EQ(out[length], '\0');
  return out.substr(0, length);
}

// Only the underscore that opens an escape is rewritten: in "_x0041_" the closing one has no "x"
// after it and stays.
TEST(SheetCellsTest, TextsDecodeAndEscapeWhatXmlCannotCarry) {
  const struct {
    std::string stored;
    std::string cell;
  } cases[] = {
      {"=A1", "=A1"},
      {"line\nbreak", "line\nbreak"},
      {"a\rb\tc\x01", "a_x000D_b_x0009_c_x0001_"},
      {"\x1f", "_x001F_"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x005F_", "_x005F_x005F_"},
      {"_xabcD_", "_x005F_xabcD_"},
      // Not an escape: no change.
      {"_x41_ _x00G1_ _X0041_ _x0041", "_x41_ _x00G1_ _X0041_ _x0041"},
      // A trail byte 0x5F is no underscore: \x81\x5F is "＼".
      {"\x81\x5Fx0041_", "\xEF\xBC\xBCx0041_"},
      // Decoded as the UTF-8 CSV: a lone lead byte is U+FFFD.
      {"\x93\x8C\x8B\x9E\x81", "\xE6\x9D\xB1\xE4\xBA\xAC\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cellText(c.stored), c.cell) << c.stored;
}

TEST(SheetCellsTest, TheWorstTextFitsItsRoom) {
  // Every byte an escape: a control character or an underscore that opens
  // "_x005F_" again and again.
  for (const std::string& stored : {std::string(99, '\x01'), [] {
                                      // Each underscore is followed by "x005F" and the next
                                      // underscore, so 16 of the 17 in the 99 bytes open an
                                      // escape; the last has only "x0" after it.
                                      std::string s;
                                      while (s.size() < 99) s += "_x005F";
                                      return s.substr(0, 99);
                                    }()}) {
    // The 16 extra bytes are a guard behind the promised room; they must still be '#' after the
    // call.
    std::string out(kCellBytesPerStoredByte * stored.size() + 1 + 16, '#');
    const std::size_t length = writeCellText(stored.data(), stored.size(), out.data());
    // 99 control characters give 693 bytes, and the zero byte fills the 694th and last.
    EXPECT_LE(length + 1, kCellBytesPerStoredByte * stored.size() + 1);
    EXPECT_EQ(out.substr(kCellBytesPerStoredByte * stored.size() + 1), std::string(16, '#'));
  }
}

// A line feed restarts the count, and the longest line may be the last, with no line feed after
// it: "ab\nabcdefg" is 7.
TEST(SheetCellsTest, WidthsCountWideCharactersTwiceAndTheLongestLine) {
  const struct {
    std::string text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", 4},  // 東京
      {"\xEF\xBD\xB1\xEF\xBE\x9F", 2},  // ｱﾟ, half-width
      {"\xEF\xBC\xA1", 2},              // Ａ, full-width
      {"\xC2\xA2", 2},                  // ¢
      {"\xF0\xA0\xAE\xB7", 2},          // 𠮷
      {"abcdef\nab\nabcd", 6},
      {"ab\nabcdefg", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(cellTextWidth(c.text.data(), c.text.size()), c.width);
}

// The first day accepted is 61: 31 days of January, 29 of the calendar's February, and 1.
TEST(SheetCellsTest, DatesFromMarch1900OnAreDays) {
  const struct {
    const char* text;
    std::int32_t day;
  } cases[] = {
      {"1900/03/01", 61},
      {"1900/3/1", 61},
      {"2026/04/06", 46118},
      {"2024/02/29", 45351},
      {"1999/12/31", 36525},
      {"9999/12/31", 2958465},
      {"2000/02/29", 36585},
      {"1970/01/01", 25569},
      // Text, not dates.
      {"1900/02/28", 0},
      {"1900/02/29", 0},
      {"1899/12/31", 0},
      {"2023/02/29", 0},
      {"2100/02/29", 0},
      {"2026/02/30", 0},
      {"2026/04/31", 0},
      {"2026/13/01", 0},
      {"2026/00/10", 0},
      {"2026/01/00", 0},
      {"2026-04-06", 0},
      {"26/04/06", 0},
      {"02026/04/06", 0},
      {"2026/004/06", 0},
      {"2026/04/006", 0},
      {"2026/04/06 ", 0},
      {" 2026/04/06", 0},
      {"2026/04/", 0},
      {"2026//06", 0},
      {"2026/04", 0},
      {"", 0},
      {"\x82\x51\x82\x4F\x82\x51\x82\x55/04/06", 0},  // full-width digits
      {"0000/01/01", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sheetDayNumber(c.text, std::char_traits<char>::length(c.text)), c.day) << c.text;
  }
}

}  // namespace
