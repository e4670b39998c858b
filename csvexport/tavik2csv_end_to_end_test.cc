// Runs the built program as a user would, in a folder of its own, and
// compares every byte it writes to the CSV file and to the console.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/palm_database_builder.h"
#include "tools/scratch_folder.h"
#include "tools/shift_jis.h"

namespace {

const std::string kHeaderLine =
    sjis("分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済") + "\r\n";

struct Outcome {
  int exitStatus;
  std::string console;
};

// Runs `command` (a program and what goes in front of it) with `arguments`
// in `folder`, its standard output kept.
Outcome runIn(const ScratchFolder& folder, const std::string& command,
              const std::vector<std::string>& arguments) {
  std::string line = "cd '" + folder.path() + "' && " + command;
  for (const std::string& argument : arguments) line += " '" + argument + "'";
  line += " > console.out < /dev/null";
  const int status = std::system(line.c_str());
  Outcome outcome;
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  outcome.console = readFileBytes(folder.file("console.out"));
  std::filesystem::remove(folder.file("console.out"));
  return outcome;
}

// The program under test: the one just built, or TAVIK2CSV_PROGRAM (a
// Windows build, say); TAVIK2CSV_RUNNER, when set, goes in front of it
// (wine, or a memory checker such as valgrind).
std::string programUnderTest() {
  const char* program = std::getenv("TAVIK2CSV_PROGRAM");
  const char* runner = std::getenv("TAVIK2CSV_RUNNER");
  std::string command = runner != nullptr ? std::string(runner) + " " : "";
  return command + "'" + (program != nullptr ? program : TAVIK2CSV_BINARY) + "'";
}

Outcome convertIn(const ScratchFolder& folder, const std::vector<std::string>& arguments = {}) {
  return runIn(folder, programUnderTest(), arguments);
}

void writeSmallSet(const ScratchFolder& folder) {
  TripFields trip;
  trip.meansKey = 1;
  trip.paymentKey = 1;
  trip.categoryKey = 1;
  trip.date = "2026/07/01";
  trip.departure = sjis("札幌");
  trip.arrival = sjis("小樽");
  trip.cost = 750;
  trip.duration = 45;
  trip.remarks = sjis("快速\nエアポート");
  trip.roundTrip = 1;
  TripFields unnamed = trip;
  unnamed.meansKey = 0;
  unnamed.paymentKey = 5;
  unnamed.categoryKey = 2;
  unnamed.cost = -1;
  unnamed.remarks = "";
  ASSERT_TRUE(writeFileBytes(folder.file("TavikWay.PDB"),
                             buildPalmDatabase("TavikWay", {referenceRecord(1, sjis("電車"))})));
  ASSERT_TRUE(writeFileBytes(folder.file("TavikPay.PDB"),
                             buildPalmDatabase("TavikPay", {referenceRecord(1, sjis("現金"))})));
  ASSERT_TRUE(writeFileBytes(folder.file("TavikCat.PDB"),
                             buildPalmDatabase("TavikCat", {referenceRecord(1, sjis("私用"))})));
  ASSERT_TRUE(writeFileBytes(
      folder.file("TavikDB.PDB"),
      buildPalmDatabase("TavikDB", {tripRecord(trip), tripRecord(unnamed)}, {0x80, 0x00})));
}

TEST(EndToEndTest, ConvertsTheCurrentFolderIntoTavikCsv) {
  ScratchFolder folder;
  writeSmallSet(folder);
  const Outcome outcome = convertIn(folder);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.console, sjis("成功しました。") + "\r\n");
  EXPECT_EQ(readFileBytes(folder.file("Tavik.csv")),
            kHeaderLine + sjis("私用,電車, 2026/07/01, 札幌, 小樽, 750, 現金, 45, 快速\r\n"
                               "エアポート, 1, 0\r\n"
                               "-----,-----, 2026/07/01, 札幌, 小樽, -1, -----, 45, , 1, 0\r\n"));
}

TEST(EndToEndTest, IgnoresArgumentsThatAreNotExactlyOptions) {
  ScratchFolder folder;
  writeSmallSet(folder);
  const std::vector<std::string> ignored = {"-O:upper.csv", "/o:slash.csv", "-o", "bare.csv"};
  EXPECT_EQ(convertIn(folder, ignored).exitStatus, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.file("Tavik.csv")));
  for (const char* name : {"upper.csv", "slash.csv", "bare.csv", "-o"}) {
    EXPECT_FALSE(std::filesystem::exists(folder.file(name))) << name;
  }
  EXPECT_EQ(convertIn(folder, {"-o:sub.csv", "-o:later.csv", "-i:"}).exitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.file("sub.csv")));
  EXPECT_EQ(readFileBytes(folder.file("later.csv")), readFileBytes(folder.file("Tavik.csv")));
}

TEST(EndToEndTest, FailureExitsWithMinusOneAndKeepsTheHeader) {
  ScratchFolder folder;
  writeSmallSet(folder);
  std::filesystem::remove(folder.file("TavikWay.PDB"));
  const Outcome outcome = convertIn(folder);
  EXPECT_EQ(outcome.exitStatus, 255);
  EXPECT_EQ(outcome.console, sjis("TavikWay.PDB を開けません。"));
  EXPECT_EQ(readFileBytes(folder.file("Tavik.csv")), kHeaderLine);

  const Outcome cannotCreate = convertIn(folder, {"-o:"});
  EXPECT_EQ(cannotCreate.exitStatus, 255);
  EXPECT_EQ(cannotCreate.console, sjis("Tavik.csv ファイルを作成できません。"));
}

TEST(EndToEndTest, RefusesDamagedDatabasesWithTheirOwnMessages) {
  struct Case {
    const char* file;
    std::string bytes;
    std::string message;
  };
  std::string manyTrips = palmHeader("TavikDB", 1001);
  const Case cases[] = {
      {"TavikDB.PDB", palmHeader("TavikDB", 2) + recordEntry(94),
       sjis("TavikDB.PDB を読み込めません。")},
      {"TavikDB.PDB", manyTrips, sjis("TavikDB.PDB のレコードが多すぎます。")},
      {"TavikCat.PDB", buildPalmDatabase("TavikCat", {referenceRecord(1, std::string(100, 'x'))}),
       sjis("TavikCat.PDB に長すぎる文字列があります。")},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeSmallSet(folder);
    ASSERT_TRUE(writeFileBytes(folder.file(c.file), c.bytes));
    const Outcome outcome = convertIn(folder);
    EXPECT_EQ(outcome.exitStatus, 255) << c.file;
    EXPECT_EQ(outcome.console, c.message);
    EXPECT_EQ(readFileBytes(folder.file("Tavik.csv")), kHeaderLine) << c.file;
  }
}

TEST(EndToEndTest, NeverWritesOverADatabase) {
  ScratchFolder folder;
  writeSmallSet(folder);
  const std::string database = readFileBytes(folder.file("TavikDB.PDB"));
  const std::string self = std::filesystem::path(folder.path()).filename().string();
  for (const std::string& output : {std::string("TavikDB.PDB"), std::string("./TavikCat.PDB"),
                                    "../" + self + "/TavikWay.PDB"}) {
    const Outcome outcome = convertIn(folder, {"-o:" + output});
    EXPECT_EQ(outcome.exitStatus, 255) << output;
    EXPECT_EQ(outcome.console, sjis("Tavik.csv ファイルを作成できません。")) << output;
  }
  EXPECT_EQ(readFileBytes(folder.file("TavikDB.PDB")), database);
  EXPECT_FALSE(std::filesystem::exists(folder.file("Tavik.csv")));
}

TEST(EndToEndTest, ConvertsTheExamplesAsCommitted) {
  ScratchFolder folder;
  const Outcome outcome =
      convertIn(folder, {"-i:" EXAMPLES_DIR, "-o:" + folder.file("examples.csv")});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(readFileBytes(folder.file("examples.csv")),
            readFileBytes(EXAMPLES_DIR "/expected.csv"));
}

TEST(EndToEndTest, ExampleDatabasesAreWhatTheGeneratorWrites) {
  ScratchFolder folder;
  ASSERT_EQ(runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {folder.path()}).exitStatus, 0);
  for (const char* name : {"TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"}) {
    const std::string generated = readFileBytes(folder.file(name));
    EXPECT_FALSE(generated.empty()) << name;
    EXPECT_EQ(generated, readFileBytes(std::string(EXAMPLES_DIR "/") + name)) << name;
  }
}

TEST(EndToEndTest, FuzzSeedsAreWhatTheGeneratorWrites) {
  ScratchFolder folder;
  ASSERT_EQ(runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {"--fuzz-seeds", folder.path()}).exitStatus,
            0);
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_DIR "/corpus")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(readFileBytes(entry.path().string()), readFileBytes(folder.file(name))) << name;
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace
