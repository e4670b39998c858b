#include "csvexport/csv_output.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/shift_jis.h"

namespace {

std::string decimal(std::int32_t value) {
  char out[kDecimalCapacity];
  return std::string(out, writeDecimal(out, value));
}

std::string field(const std::string& text, OutputFormat format) {
  std::string out(fieldCapacity(text.size()), '\0');
  out.resize(static_cast<std::size_t>(writeField(out.data(), text.data(), text.size(), format) -
                                      out.data()));
  return out;
}

TEST(WriteDecimalTest, SignedDecimalWithoutPadding) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {1000, "1000"},
      {-1, "-1"},
      {-4500, "-4500"},
      {-12345, "-12345"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimal(c.first), c.second);
  }
}

TEST(WriteDecimalTest, EveryDigitCountAndWhereDigitsCarry) {
  std::vector<std::int32_t> values;
  // Around every power of ten, and the values whose last digits are all
  // nines or zeros, where an error in the arithmetic would show.
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (std::int64_t near = power - 2; near <= power + 2; ++near) {
      values.push_back(static_cast<std::int32_t>(near));
      values.push_back(static_cast<std::int32_t>(-near));
    }
  }
  for (std::int32_t high = 0; high <= 99; ++high) {
    values.push_back(high * 1000000 + 999999);
    values.push_back(high * 1000000);
    values.push_back(high * 10000000 + 9999999);
    values.push_back(high * 20000000 + 19999999);
  }
  std::mt19937 random(2026);
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<std::int32_t>(random()));
  for (const std::int32_t value : values) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
    ASSERT_EQ(decimal(value), expected);
  }
}

TEST(WriteFieldTest, EveryLineFeedBecomesCrLfAndNothingElseChanges) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"cr\ronly", "cr\ronly"},
      {"crlf\r\n", "crlf\r\r\n"},
      {"a,\"b\"", "a,\"b\""},
      {"\x82\xA0\x81\x5C\xFF", "\x82\xA0\x81\x5C\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field(c.first, OutputFormat::sjis), c.second) << c.first;
  }
}

TEST(WriteFieldTest, Utf8FieldsAreDecodedAndQuotedWhereTheyMustBe) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"\"\"", "\"\"\"\"\"\"\"\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"a\nb", "\"a\nb\""},
      {"crlf\r\n", "\"crlf\r\n\""},
      {"semi;colon and blank", "semi;colon and blank"},
      // Specials inside runs of eight and more bytes below 0x80, and after
      // double-byte characters.
      {"a long remark, with a comma", "\"a long remark, with a comma\""},
      {"sixteen bytes!!!\nnext", "\"sixteen bytes!!!\nnext\""},
      {"twelve bytes\"", "\"twelve bytes\"\"\""},
      {"no special in a long one (#$%&'*+)", "no special in a long one (#$%&'*+)"},
      {sjis("東京都千代田区") + "\r", "\"東京都千代田区\r\""},
      {sjis("表,ソ"), "\"表,ソ\""},
      // A lead byte right before a quote is one byte alone: U+FFFD.
      {"\x81\"", "\"\xEF\xBF\xBD\"\"\""},
      {"\x81", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field(c.first, OutputFormat::utf8), c.second) << c.first;
  }
}

// Calls that take the writes into memory, failing the `failAt`-th.
struct RecordedWrites {
  int failAt;
  std::vector<std::string> writes;
};

bool recordWrite(void* context, OutputFile*, const char* bytes, std::size_t length) {
  auto* recorded = static_cast<RecordedWrites*>(context);
  recorded->writes.emplace_back(bytes, length);
  return static_cast<int>(recorded->writes.size()) != recorded->failAt;
}

// Lines of 1000 bytes, `count` of them, as the run appends rows.
std::string appendLines(CsvOutput* output, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) {
    const std::string line(999, static_cast<char>('a' + i % 26));
    char* out = beginCsvLine(output);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): CSV bytes, no C string.
    std::memcpy(out, line.data(), line.size());
    out[line.size()] = '\n';
    endCsvLine(output, out + line.size() + 1);
    all += line + '\n';
  }
  return all;
}

TEST(CsvOutputTest, WholeBlocksReachTheFileAndTheRestAtTheEnd) {
  RecordedWrites recorded = {0, {}};
  RunSystem system = systemCalls();
  system.context = &recorded;
  system.writeOutput = recordWrite;
  CsvOutput output;
  startCsvOutput(&output, &system, nullptr, OutputFormat::sjis);
  const int lines = static_cast<int>(2 * kCsvBlockSize / 1000 + 3);
  const std::string all = appendLines(&output, lines);
  EXPECT_TRUE(flushCsvOutput(&output));
  ASSERT_EQ(recorded.writes.size(), 3u);
  EXPECT_EQ(recorded.writes[0].size(), kCsvBlockSize);
  EXPECT_EQ(recorded.writes[1].size(), kCsvBlockSize);
  EXPECT_EQ(recorded.writes[0] + recorded.writes[1] + recorded.writes[2], all);
}

TEST(CsvOutputTest, NothingIsWrittenAfterAWriteFails) {
  RecordedWrites recorded = {1, {}};
  RunSystem system = systemCalls();
  system.context = &recorded;
  system.writeOutput = recordWrite;
  CsvOutput output;
  startCsvOutput(&output, &system, nullptr, OutputFormat::sjis);
  appendLines(&output, static_cast<int>(3 * kCsvBlockSize / 1000));
  EXPECT_FALSE(flushCsvOutput(&output));
  EXPECT_EQ(recorded.writes.size(), 1u);
}

}  // namespace
