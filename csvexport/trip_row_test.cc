#include "csvexport/trip_row.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "testing/header_lines.h"
#include "testing/shift_jis.h"

namespace {

// A buffer with no file behind it: nothing a test appends fills it.
class Output {
 public:
  explicit Output(OutputFormat format = OutputFormat::sjis) {
    startCsvOutput(&output_, nullptr, nullptr, format);
  }
  CsvOutput* get() { return &output_; }
  std::string text() const { return std::string(output_.bytes, output_.length); }

 private:
  CsvOutput output_;
};

void setList(LookupList* list, std::initializer_list<std::pair<std::int32_t, std::string>> slots) {
  int i = 0;
  for (const auto& slot : slots) {
    list->keys[i] = slot.first;
    ASSERT_LT(slot.second.size(), sizeof list->names[i]);
    std::memcpy(list->names[i], slot.second.c_str(), slot.second.size() + 1);
    ++i;
  }
  list->keys[i] = 0;
  indexLookupList(list);
}

TEST(CsvHeaderTest, SameHeaderInBothFormats) {
  Output sjisOutput;
  appendCsvHeader(sjisOutput.get());
  EXPECT_EQ(sjisOutput.text(), sjisHeaderLine());
  Output utf8(OutputFormat::utf8);
  appendCsvHeader(utf8.get());
  EXPECT_EQ(utf8.text(), utf8HeaderLine());
}

class FormatTripRowTest : public testing::Test {
 protected:
  FormatTripRowTest() {
    lists_.means.list = &means_;
    lists_.payments.list = &payments_;
    lists_.categories.list = &categories_;
    setList(&means_, {{1, sjis("電車")}, {2, ""}});
    setList(&payments_, {{10, sjis("現金")}, {11, ""}});
    setList(&categories_, {{100, sjis("出張")}, {101, ""}});
    trip_ = {};
    trip_.skippedValue = 987654;
    setText(&trip_.date, "2026/12/01");
    setText(&trip_.departure, sjis("東京"));
    setText(&trip_.arrival, sjis("大阪"));
    trip_.cost = 13870;
    trip_.duration = -1;
    setText(&trip_.remarks, "a,b");
    trip_.roundTrip = 1;
    trip_.settled = 0;
  }

  void setText(TextView* field, const std::string& value) {
    if (field == &trip_.date) date_ = value;
    if (field == &trip_.departure) departure_ = value;
    if (field == &trip_.arrival) arrival_ = value;
    if (field == &trip_.remarks) remarks_ = value;
  }

  std::string format(OutputFormat format = OutputFormat::sjis) {
    trip_.date = {date_.data(), date_.size()};
    trip_.departure = {departure_.data(), departure_.size()};
    trip_.arrival = {arrival_.data(), arrival_.size()};
    trip_.remarks = {remarks_.data(), remarks_.size()};
    for (NameColumn* column : {&lists_.means, &lists_.payments, &lists_.categories}) {
      prepareNames(column, format);
    }
    Output output(format);
    EXPECT_TRUE(appendTripRow(output.get(), trip_, lists_));
    return output.text();
  }

  LookupList means_;
  LookupList payments_;
  LookupList categories_;
  ReferenceLists lists_;
  TripRecord trip_;
  std::string date_;
  std::string departure_;
  std::string arrival_;
  std::string remarks_;
};

TEST_F(FormatTripRowTest, NamesFoundForAllThreeKeys) {
  trip_.categoryKey = 100;
  trip_.meansKey = 1;
  trip_.paymentKey = 10;
  EXPECT_EQ(format(), sjis("出張,電車, 2026/12/01, 東京, 大阪, 13870, 現金, -1, a,b, 1, 0\r\n"));
}

TEST_F(FormatTripRowTest, KeysWithoutNameGiveTheDashText) {
  trip_.categoryKey = 0;
  trip_.meansKey = 3;
  trip_.paymentKey = -10;
  EXPECT_EQ(format(), sjis("-----,-----, 2026/12/01, 東京, 大阪, 13870, -----, -1, a,b, 1, 0\r\n"));
}

TEST_F(FormatTripRowTest, EmptyNameFoundLeavesOnlyTheSeparator) {
  trip_.categoryKey = 101;
  trip_.meansKey = 2;
  trip_.paymentKey = 11;
  EXPECT_EQ(format(), sjis(",, 2026/12/01, 東京, 大阪, 13870, , -1, a,b, 1, 0\r\n"));
}

TEST_F(FormatTripRowTest, LineFeedsInsideTextsSplitTheRowWithCrLf) {
  setList(&categories_, {{5, "x\ny"}});
  trip_.categoryKey = 5;
  setText(&trip_.date, "");
  setText(&trip_.departure, "");
  setText(&trip_.arrival, "");
  setText(&trip_.remarks, sjis("一行目\n二行目\r\n"));
  EXPECT_EQ(format(), "x\r\ny,-----, , , , 13870, -----, -1, " + sjis("一行目\r\n二行目\r\r\n") +
                          ", 1, 0\r\n");
}

TEST_F(FormatTripRowTest, LineFeedsAreFoundInWhicheverTextsHoldThem) {
  // Each case is the date, departure, arrival and remarks.
  const std::array<std::string, 4> cases[] = {
      {"", "", "", ""},
      {"\n", "", "", ""},
      {"", "", "a\n", ""},
      {"", "a", "b", "c\nd\n"},
      {"\n\n", "\n", "x\ny\nz", "\n"},
      {"d\n", "plain", "", "r\ne"},
      {"", "\nstart", "end\n", "mid\ndle"},
  };
  for (const auto& c : cases) {
    setText(&trip_.date, c[0]);
    setText(&trip_.departure, c[1]);
    setText(&trip_.arrival, c[2]);
    setText(&trip_.remarks, c[3]);
    std::string expected = sjis("出張,電車");
    for (const std::string& text : c) {
      std::string crLf;
      for (const char byte : text) crLf += byte == '\n' ? "\r\n" : std::string(1, byte);
      expected += ", " + crLf;
      if (&text == &c[2]) expected += ", 13870, " + sjis("現金") + ", -1";
    }
    trip_.categoryKey = 100;
    trip_.meansKey = 1;
    trip_.paymentKey = 10;
    EXPECT_EQ(format(), expected + ", 1, 0\r\n") << c[0] << c[1] << c[2] << c[3];
  }
}

TEST_F(FormatTripRowTest, LongestRowFitsTheBuffer) {
  // Every text at its full length and made of nothing but line feeds.
  const std::string name(kNameCapacity - 1, '\n');
  setList(&means_, {{1, name}});
  setList(&payments_, {{1, name}});
  setList(&categories_, {{1, name}});
  trip_.meansKey = trip_.paymentKey = trip_.categoryKey = 1;
  setText(&trip_.date, std::string(kDateCapacity - 1, '\n'));
  for (TextView* field : {&trip_.departure, &trip_.arrival, &trip_.remarks}) {
    setText(field, std::string(kTripTextCapacity - 1, '\n'));
  }
  trip_.cost = trip_.duration = trip_.roundTrip = trip_.settled = INT32_MIN;
  const std::string row = format();
  EXPECT_EQ(row.substr(row.size() - 13), "-2147483648\r\n");
  EXPECT_LE(row.size(), kRowCapacity);
  // In UTF-8 the longest is made of bytes that each become U+FFFD.
  const std::string lone(kNameCapacity - 1, '\xFF');
  setList(&means_, {{1, lone}});
  setList(&payments_, {{1, lone}});
  setList(&categories_, {{1, lone}});
  setText(&trip_.date, std::string(kDateCapacity - 2, '\xFF') + ",");
  for (TextView* field : {&trip_.departure, &trip_.arrival, &trip_.remarks}) {
    setText(field, std::string(kTripTextCapacity - 2, '\xFF') + "\"");
  }
  const std::string utf8 = format(OutputFormat::utf8);
  EXPECT_EQ(utf8.substr(utf8.size() - 13), "-2147483648\r\n");
  EXPECT_LE(utf8.size(), kRowCapacity);
  EXPECT_GE(utf8.size(), kRowCapacity - 20);
}

TEST_F(FormatTripRowTest, Utf8RowsHaveBareCommasAndQuotedFields) {
  setList(&means_, {{1, sjis("新幹線")}, {2, ""}});
  setList(&payments_, {{10, "IC,card"}});
  setList(&categories_, {{100, "a\nb"}});
  trip_.categoryKey = 100;
  trip_.meansKey = 1;
  trip_.paymentKey = 10;
  setText(&trip_.remarks, sjis("会議\r\n\"資料\""));
  EXPECT_EQ(
      format(OutputFormat::utf8),
      "\"a\nb\",新幹線,2026/12/01,東京,大阪,13870,\"IC,card\",-1,\"会議\r\n\"\"資料\"\"\",1,0\r\n");
  trip_.categoryKey = 0;
  trip_.meansKey = 2;
  trip_.paymentKey = 11;
  EXPECT_EQ(format(OutputFormat::utf8),
            "-----,,2026/12/01,東京,大阪,13870,-----,-1,\"会議\r\n\"\"資料\"\"\",1,0\r\n");
}

TEST_F(FormatTripRowTest, ATextPastItsCapacityIsRefusedNotCut) {
  std::string longDate(kDateCapacity, '1');
  trip_.date = {longDate.data(), longDate.size()};
  Output output;
  EXPECT_FALSE(appendTripRow(output.get(), trip_, lists_));
  EXPECT_EQ(output.text(), "");
}

}  // namespace
