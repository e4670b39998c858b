// Every way of cutting an example database short, and every byte of its
// record list set to a telling value, in place of the whole, converted into
// both forms of the CSV file; and the texts that the examples lack.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fuzz/conversion_check.h"
#include "testing/database_set.h"
#include "testing/file_bytes.h"
#include "testing/header_lines.h"
#include "testing/record_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shift_jis.h"

namespace {

class DamageSweepTest : public testing::Test {
 protected:
  DamageSweepTest() : examples_(readDatabaseSet(EXAMPLES_DIR)) {}

  // Converts the examples with database `index` replaced by `bytes`.
  void expectPromisesKept(int index, const std::string& bytes, const std::string& what) {
    DatabaseSet set = examples_;
    set.files[static_cast<std::size_t>(index)] = bytes;
    for (const OutputFormat form : checkedFormats()) {
      EXPECT_EQ(convertAndCheck(set, folder_.path(), form), "")
          << kDatabaseFiles[index] << ", " << what << ", " << formatName(form);
    }
  }

  const DatabaseSet examples_;
  ScratchFolder folder_;
};

// The sweeps are only as good as the model: on the examples it must give,
// byte for byte, the committed conversions that the end-to-end tests also
// hold the program to.
TEST_F(DamageSweepTest, ExamplesAreCompleteAndModelledExactly) {
  for (const auto& file : examples_.files) ASSERT_TRUE(file.has_value());
  const struct {
    OutputFormat form;
    const char* file;
  } kConversions[] = {{OutputFormat::sjis, EXAMPLES_DIR "/expected.csv"},
                      {OutputFormat::utf8, EXAMPLES_DIR "/expected-utf8.csv"}};
  for (const auto& conversion : kConversions) {
    const ExpectedOutcome expected = expectedOutcome(examples_, conversion.form);
    EXPECT_TRUE(expected.success);
    EXPECT_EQ(expected.csv, readFileBytes(conversion.file)) << conversion.file;
    EXPECT_EQ(convertAndCheck(examples_, folder_.path(), conversion.form), "") << conversion.file;
  }
}

// What the examples and the seeds lack: double quotes in texts and names,
// a lone CR, CR LF, quotes around a whole text, a quote or comma right
// after a byte that leads no pair, a lead byte at the end, single bytes
// that decode to private-use characters, an empty name and keys with none.
DatabaseSet awkwardTexts() {
  DatabaseSet set;
  set.files[kMeans] =
      referenceDatabase(kMeans, {{1, sjis("電車")}, {2, "Bus, \"Night\""}, {3, ""}});
  set.files[kPayment] = referenceDatabase(kPayment, {{1, "a\r\nb"}});
  set.files[kCategory] = referenceDatabase(kCategory, {{1, sjis("出張")}});
  TripFields quotes;
  quotes.categoryKey = 1;
  quotes.meansKey = 2;
  quotes.paymentKey = 1;
  quotes.date = "2026/04/08";
  quotes.departure = "\"quoted\"";
  quotes.arrival = "say \"hi\"";
  quotes.cost = -1;
  quotes.remarks = "one\rtwo\nthree\r\n";
  quotes.roundTrip = 1;
  TripFields bytes;
  bytes.categoryKey = 9;
  bytes.meansKey = 3;
  bytes.date = "\"";
  bytes.departure = "\x81\"";
  bytes.arrival = "\x82";
  bytes.cost = INT32_MIN;
  bytes.duration = INT32_MAX;
  bytes.remarks = "\x80\xA0\xFD\xB1";
  TripFields commas;
  commas.categoryKey = 1;
  commas.meansKey = 1;
  commas.paymentKey = 1;
  commas.departure = ",";
  commas.remarks = "\x81,x";
  set.files[kTrip] = tripDatabase({quotes, bytes, commas});
  return set;
}

// Written out by hand from the format, so that the model cannot share a
// fault with the converter unnoticed; each decoded text as Python's
// bytes.decode("cp932", "replace") gives it.
TEST_F(DamageSweepTest, AwkwardTextsAreModelledExactlyAndKeepEveryPromise) {
  const DatabaseSet set = awkwardTexts();
  const ExpectedOutcome expected = expectedOutcome(set, OutputFormat::utf8);
  EXPECT_TRUE(expected.success);
  EXPECT_EQ(expected.csv,
            utf8HeaderLine() +
                "出張,\"Bus, \"\"Night\"\"\",2026/04/08,\"\"\"quoted\"\"\",\"say \"\"hi\"\"\",-1,"
                "\"a\r\nb\",0,\"one\rtwo\nthree\r\n\",1,0\r\n"
                "-----,,\"\"\"\",\"\uFFFD\"\"\",\uFFFD,-2147483648,-----,2147483647,"
                "\u0080\uF8F0\uF8F1\uFF71,0,0\r\n"
                "出張,電車,,\",\",,0,\"a\r\nb\",0,\"\uFFFD,x\",0,0\r\n");
  for (const OutputFormat form : checkedFormats()) {
    EXPECT_EQ(convertAndCheck(set, folder_.path(), form), "") << formatName(form);
  }
}

TEST_F(DamageSweepTest, EveryPrefixOfEveryDatabase) {
  for (int index = 0; index < kDatabaseCount; ++index) {
    const std::string& whole = *examples_.files[static_cast<std::size_t>(index)];
    for (std::size_t length = 0; length < whole.size(); ++length) {
      expectPromisesKept(index, whole.substr(0, length), "first " + std::to_string(length));
      if (HasFailure()) return;
    }
  }
}

TEST_F(DamageSweepTest, EveryRecordListByteSetToTellingValues) {
  for (int index = 0; index < kDatabaseCount; ++index) {
    const std::string& whole = *examples_.files[static_cast<std::size_t>(index)];
    const std::size_t count =
        static_cast<unsigned char>(whole[76]) * 256u + static_cast<unsigned char>(whole[77]);
    for (std::size_t at = 0; at < 78 + 8 * count; ++at) {
      for (const char value : {'\x00', '\xFF', '\x7F', '\x80'}) {
        std::string damaged = whole;
        damaged[at] = value;
        expectPromisesKept(index, damaged,
                           "byte " + std::to_string(at) + " = " +
                               std::to_string(static_cast<unsigned char>(value)));
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
