#include "csvexport/conversion_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "csvexport/run_in_process.h"
#include "testing/file_bytes.h"
#include "testing/palm_database_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shift_jis.h"
#include "testing/temporary_files.h"

namespace {

const std::string kHeaderLine =
    sjis("分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済") + "\r\n";
const std::string kSuccess = sjis("成功しました。") + "\r\n";
const std::string kCannotCreate = sjis("Tavik.csv ファイルを作成できません。");

std::string cannotOpen(const char* file) { return file + sjis(" を開けません。"); }
std::string unreadable(const char* file) { return file + sjis(" を読み込めません。"); }
std::string tooMany(const char* file) { return file + sjis(" のレコードが多すぎます。"); }
std::string tooLong(const char* file) { return file + sjis(" に長すぎる文字列があります。"); }

class ConversionRunTest : public testing::Test {
 protected:
  ConversionRunTest() {
    write("TavikWay.PDB", buildPalmDatabase("TavikWay", {referenceRecord(1, sjis("電車")),
                                                         referenceRecord(2, sjis("新幹線")),
                                                         referenceRecord(3, "")}));
    write("TavikPay.PDB", buildPalmDatabase("TavikPay", {referenceRecord(1, sjis("現金")),
                                                         referenceRecord(2, "IC,card")}));
    write("TavikCat.PDB", buildPalmDatabase("TavikCat", {referenceRecord(7, sjis("出張"))}));
    writeTrips({});
  }

  void write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(writeFileBytes(folder_.file(name), bytes));
  }

  void writeTrips(const std::vector<TripFields>& trips) {
    std::vector<std::string> records;
    for (const TripFields& trip : trips) records.push_back(tripRecord(trip));
    write("TavikDB.PDB", buildPalmDatabase("TavikDB", records));
  }

  // Runs with the databases of the fixture's folder and `extra` arguments
  // after them; the CSV file is `csvPath()` unless `extra` says otherwise.
  RunResult run(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + csvPath()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const RunResult result = runInProcess(arguments);
    EXPECT_NE(result.status, 1) << "no console file";
    // Whatever the run did, it left no temporary file behind.
    EXPECT_EQ(temporaryOutputFiles(folder_.path()), std::vector<std::string>{});
    return result;
  }

  std::string csvPath() const { return folder_.file("out.csv"); }
  std::string csv() const { return readFileBytes(csvPath()); }

  void expectFailure(const RunResult& result, const std::string& message) {
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.console, message);
  }

  // Runs with `extra` twice, failing with `message` both times: with no
  // CSV file there, after which there is still none, and over one a person
  // edited, which stays as it was, byte for byte.
  void expectFailureChangesNothing(const std::string& message,
                                   const std::vector<std::string>& extra = {}) {
    std::filesystem::remove(csvPath());
    expectFailure(run(extra), message);
    EXPECT_FALSE(std::filesystem::exists(csvPath())) << message;
    const std::string edited =
        kHeaderLine + sjis("出張,電車, 2026/04/01, 東京, 品川, 170") + "\r\n";
    ASSERT_TRUE(writeFileBytes(csvPath(), edited));
    expectFailure(run(extra), message);
    EXPECT_EQ(csv(), edited) << message;
  }

  ScratchFolder folder_;
};

TripFields tokyoToOsaka() {
  TripFields trip;
  trip.skippedValue = 424242;
  trip.meansKey = 2;
  trip.paymentKey = 1;
  trip.date = "2026/04/01";
  trip.departure = sjis("東京");
  trip.arrival = sjis("新大阪");
  trip.cost = 14720;
  trip.duration = 150;
  trip.remarks = sjis("打ち合わせ");
  trip.roundTrip = 1;
  trip.settled = 0;
  trip.categoryKey = 7;
  return trip;
}

TEST_F(ConversionRunTest, WritesTheHeaderAndOneRowPerTrip) {
  TripFields unnamed = tokyoToOsaka();
  unnamed.meansKey = 0;
  unnamed.paymentKey = 9;
  unnamed.categoryKey = -7;
  unnamed.cost = -1;
  unnamed.remarks = sjis("一行目\n二行目");
  TripFields emptyNames = tokyoToOsaka();
  emptyNames.meansKey = 3;
  emptyNames.paymentKey = 2;
  emptyNames.date = "";
  emptyNames.remarks = "crlf\r\n";
  writeTrips({tokyoToOsaka(), unnamed, emptyNames});

  const RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, kSuccess);
  EXPECT_EQ(csv(),
            kHeaderLine +
                sjis("出張,新幹線, 2026/04/01, 東京, 新大阪, 14720, 現金, 150, 打ち合わせ, 1, 0\r\n"
                     "-----,-----, 2026/04/01, 東京, 新大阪, -1, -----, 150, 一行目\r\n"
                     "二行目, 1, 0\r\n"
                     "出張,, , 東京, 新大阪, 14720, IC,card, 150, crlf\r\r\n, 1, 0\r\n"));
}

TEST_F(ConversionRunTest, WritesTheSameRowsAsAStandardUtf8Csv) {
  TripFields quoted = tokyoToOsaka();
  quoted.meansKey = 3;
  quoted.paymentKey = 2;
  quoted.departure = sjis("表\"ソ\"");
  quoted.remarks = "a\r\nb";
  TripFields unnamed = tokyoToOsaka();
  unnamed.categoryKey = 0;
  unnamed.paymentKey = 0;
  unnamed.remarks = "\x81";  // a lead byte alone
  writeTrips({tokyoToOsaka(), quoted, unnamed});
  const RunResult result = run({"-f:utf8"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, kSuccess);
  EXPECT_EQ(csv(),
            "\xEF\xBB\xBF分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済\r\n"
            "出張,新幹線,2026/04/01,東京,新大阪,14720,現金,150,打ち合わせ,1,0\r\n"
            "出張,,2026/04/01,\"表\"\"ソ\"\"\",新大阪,14720,\"IC,card\",150,\"a\r\nb\",1,0\r\n"
            "-----,新幹線,2026/04/01,東京,新大阪,14720,-----,150,\xEF\xBF\xBD,1,0\r\n");
}

TEST_F(ConversionRunTest, Utf8FailuresChangeNothing) {
  write("TavikDB.PDB", palmHeader("TavikDB", 2));
  expectFailureChangesNothing(unreadable("TavikDB.PDB"), {"-f:utf8"});
  std::filesystem::remove(folder_.file("TavikPay.PDB"));
  expectFailureChangesNothing(cannotOpen("TavikPay.PDB"), {"-f:utf8"});
  expectFailure(run({"-f:utf8", "-o:" + folder_.file("tavikdb.pdb")}), kCannotCreate);
}

TEST_F(ConversionRunTest, FindsDatabasesNamedInAnyLetterCase) {
  const char* const names[][2] = {{"TavikWay.PDB", "tavikway.pdb"},
                                  {"TavikPay.PDB", "TAVIKPAY.PDB"},
                                  {"TavikCat.PDB", "TavikCat.pdb"},
                                  {"TavikDB.PDB", "TavikDB.pdb"}};
  writeTrips({tokyoToOsaka()});
  ASSERT_EQ(run().status, 0);
  const std::string expected = csv();
  for (const auto& name : names) {
    std::filesystem::rename(folder_.file(name[0]), folder_.file(name[1]));
  }
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(csv(), expected);
  // The guard knows the files actually read, by any name.
  std::filesystem::create_hard_link(folder_.file("TavikDB.pdb"), folder_.file("trips.link"));
  expectFailure(run({"-o:" + folder_.file("trips.link")}), kCannotCreate);

  // Two candidates and no exact name: as though there were none.
  ASSERT_TRUE(
      writeFileBytes(folder_.file("TAVIKDB.PDB"), readFileBytes(folder_.file("TavikDB.pdb"))));
  expectFailure(run(), cannotOpen("TavikDB.PDB"));
  // An exact name wins over any number of others.
  std::filesystem::copy_file(folder_.file("TavikDB.pdb"), folder_.file("TavikDB.PDB"));
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(csv(), expected);
}

TEST_F(ConversionRunTest, FollowsTheRecordListWhateverItsAttributes) {
  // Two entries share one record, the first is flagged deleted, and the
  // entries point at the records in reverse order.
  TripFields first = tokyoToOsaka();
  first.cost = 1;
  TripFields second = tokyoToOsaka();
  second.cost = 2;
  const std::string a = tripRecord(first);
  const std::string b = tripRecord(second);
  const std::uint32_t start = 78 + 3 * 8;
  write("TavikDB.PDB", palmHeader("TavikDB", 3, 0x12345678) +
                           recordEntry(start + static_cast<std::uint32_t>(a.size()), 0x80) +
                           recordEntry(start, 0x20) +
                           recordEntry(start + static_cast<std::uint32_t>(a.size())) + a + b);
  EXPECT_EQ(run().status, 0);
  auto row = [](const char* cost) {
    return sjis("出張,新幹線, 2026/04/01, 東京, 新大阪, ") + cost +
           sjis(", 現金, 150, 打ち合わせ, 1, 0\r\n");
  };
  EXPECT_EQ(csv(), kHeaderLine + row("2") + row("1") + row("2"));
}

TEST_F(ConversionRunTest, ConvertsTheMostTripsWithEveryTextAtFullLength) {
  // Far more than one buffer of output, so rows cross every refill.
  TripFields trip = tokyoToOsaka();
  trip.date = "2026/12/31X";
  trip.departure = std::string(98, 'd') + "\n";
  trip.arrival = std::string(99, 'a');
  trip.remarks = std::string(99, '\n');
  std::vector<TripFields> trips;
  std::string expected = kHeaderLine;
  for (int i = 0; i < 1000; ++i) {
    trip.cost = i;
    trips.push_back(trip);
    expected += sjis("出張,新幹線, 2026/12/31X, ") + std::string(98, 'd') + "\r\n, " +
                std::string(99, 'a') + ", " + std::to_string(i) + sjis(", 現金, 150, ");
    for (int j = 0; j < 99; ++j) expected += "\r\n";
    expected += ", 1, 0\r\n";
  }
  writeTrips(trips);
  const RunResult result = run();
  EXPECT_EQ(result.console, kSuccess);
  EXPECT_EQ(csv(), expected);
}

TEST_F(ConversionRunTest, EmptyTripDatabaseGivesTheHeaderAlone) {
  const RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, kSuccess);
  EXPECT_EQ(csv(), kHeaderLine);
}

TEST_F(ConversionRunTest, AMissingDatabaseEndsTheRunChangingNothing) {
  // Missing, and a folder in its place: each in the load order.
  for (const char* file : {"TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"}) {
    const std::string path = folder_.file(file);
    const std::string saved = readFileBytes(path);
    std::filesystem::remove(path);
    expectFailureChangesNothing(cannotOpen(file));
    std::filesystem::create_directory(path);
    expectFailureChangesNothing(cannotOpen(file));
    std::filesystem::remove(path);
    write(file, saved);
  }
}

TEST_F(ConversionRunTest, ANamedPipeInADatabasesPlaceCannotBeOpened) {
  // Opening it for reading would wait for a writer forever.
  std::filesystem::remove(folder_.file("TavikDB.PDB"));
  ASSERT_EQ(mkfifo(folder_.file("TavikDB.PDB").c_str(), 0600), 0);
  expectFailureChangesNothing(cannotOpen("TavikDB.PDB"));
}

TEST_F(ConversionRunTest, TheFirstFailingDatabaseInLoadOrderIsTheOneNamed) {
  std::filesystem::remove(folder_.file("TavikDB.PDB"));
  std::filesystem::remove(folder_.file("TavikPay.PDB"));
  write("TavikCat.PDB", "short");
  expectFailure(run(), cannotOpen("TavikPay.PDB"));
}

TEST_F(ConversionRunTest, RefusesDamagedDatabasesBeforeWritingAnyRow) {
  const std::string good = tripRecord(tokyoToOsaka());
  TripFields longDate = tokyoToOsaka();
  longDate.date = "2026/04/01 ";  // 11 bytes fit
  TripFields tooLongDate = tokyoToOsaka();
  tooLongDate.date = "2026/04/01 X";  // 12 do not
  TripFields longRemarks = tokyoToOsaka();
  longRemarks.remarks = std::string(100, 'r');
  std::vector<std::string> manyReferences;
  for (int key = 1; key <= 100; ++key) manyReferences.push_back(referenceRecord(key, "x"));
  std::string manyTrips = palmHeader("TavikDB", 1001);

  struct Case {
    const char* file;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"TavikWay.PDB", "", unreadable("TavikWay.PDB")},
      {"TavikPay.PDB", palmHeader("TavikPay", 2) + recordEntry(94), unreadable("TavikPay.PDB")},
      {"TavikCat.PDB", buildPalmDatabase("TavikCat", manyReferences), tooMany("TavikCat.PDB")},
      {"TavikWay.PDB", buildPalmDatabase("TavikWay", {referenceRecord(1, std::string(100, 'n'))}),
       tooLong("TavikWay.PDB")},
      {"TavikDB.PDB", manyTrips, tooMany("TavikDB.PDB")},
      {"TavikDB.PDB", buildPalmDatabase("TavikDB", {good, tripRecord(tooLongDate)}),
       tooLong("TavikDB.PDB")},
      {"TavikDB.PDB", buildPalmDatabase("TavikDB", {good, tripRecord(longRemarks)}),
       tooLong("TavikDB.PDB")},
      {"TavikDB.PDB", buildPalmDatabase("TavikDB", {good, good.substr(0, good.size() - 1)}),
       unreadable("TavikDB.PDB")},
      {"TavikDB.PDB", palmHeader("TavikDB", 1) + recordEntry(0x7FFFFFF0),
       unreadable("TavikDB.PDB")},
      {"TavikDB.PDB", palmHeader("TavikDB", 1) + recordEntry(0xFFFFFFF0),
       unreadable("TavikDB.PDB")},
      // The first failure in record and field order decides.
      {"TavikDB.PDB", buildPalmDatabase("TavikDB", {tripRecord(longRemarks), good.substr(0, 10)}),
       tooLong("TavikDB.PDB")},
  };
  for (const Case& c : cases) {
    const std::string saved = readFileBytes(folder_.file(c.file));
    write(c.file, c.bytes);
    expectFailureChangesNothing(c.message);
    write(c.file, saved);
  }

  writeTrips({longDate});
  EXPECT_EQ(run().status, 0);
}

TEST_F(ConversionRunTest, AnExistingCsvFileOutlivesAFailedRun) {
  // Not even emptied, and never the header line alone in its place.
  ASSERT_TRUE(writeFileBytes(csvPath(), std::string(5000, 'o')));
  std::filesystem::remove(folder_.file("TavikCat.PDB"));
  expectFailure(run(), cannotOpen("TavikCat.PDB"));
  EXPECT_EQ(csv(), std::string(5000, 'o'));
}

TEST_F(ConversionRunTest, OutputPathsOfAnyLengthTheSystemTakes) {
  std::string deep = folder_.path();
  while (deep.size() < 300) deep += "/" + std::string(50, 'd');
  std::filesystem::create_directories(deep);
  const std::string longest = deep + "/" + std::string(255, 'c');
  EXPECT_EQ(run({"-o:" + longest}).status, 0);
  EXPECT_EQ(readFileBytes(longest), kHeaderLine);

  // Past what the system takes: a name over 255 bytes, a path over PATH_MAX.
  const std::string tooLongName = deep + "/" + std::string(256, 'c');
  expectFailure(run({"-o:" + tooLongName}), kCannotCreate);
  std::string tooLongPath = deep;
  while (tooLongPath.size() <= PATH_MAX) tooLongPath += "/" + std::string(200, 'p');
  expectFailure(run({"-o:" + tooLongPath}), kCannotCreate);

  expectFailure(run({"-o:"}), kCannotCreate);
  expectFailure(run({"-o:" + folder_.file("no/such/folder.csv")}), kCannotCreate);
  expectFailure(run({"-o:" + folder_.path()}), kCannotCreate);
}

TEST_F(ConversionRunTest, OnlyTheLastOutputPathIsCreated) {
  EXPECT_EQ(run({"-o:" + folder_.file("later.csv")}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(csvPath()));
  EXPECT_EQ(readFileBytes(folder_.file("later.csv")), kHeaderLine);
}

TEST_F(ConversionRunTest, InputFoldersOfAnyLengthTheSystemTakes) {
  std::string deep = folder_.path();
  while (deep.size() < 300) deep += "/" + std::string(50, 'i');
  std::filesystem::create_directories(deep);
  for (const char* file : {"TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"}) {
    std::filesystem::copy_file(folder_.file(file), deep + "/" + file);
  }
  EXPECT_EQ(run({"-i:" + deep}).status, 0);
  EXPECT_EQ(run({"-i:" + deep + "/."}).status, 0);
  // A folder whose database paths do not fit a path cannot be read from:
  // the run says so before it creates anything, whether or not the output
  // is there already.
  std::string tooLong = deep;
  while (tooLong.size() <= PATH_MAX) tooLong += "/" + std::string(200, 'p');
  std::filesystem::remove(csvPath());
  expectFailure(run({"-i:" + tooLong}), cannotOpen("TavikWay.PDB"));
  EXPECT_FALSE(std::filesystem::exists(csvPath()));
  ASSERT_TRUE(writeFileBytes(csvPath(), "earlier"));
  expectFailure(run({"-i:" + tooLong}), cannotOpen("TavikWay.PDB"));
  EXPECT_EQ(csv(), "earlier");
}

TEST_F(ConversionRunTest, AFailedWriteIsNotSuccess) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  writeTrips({tokyoToOsaka()});
  expectFailure(run({"-o:/dev/full"}), sjis("Tavik.csv ファイルに書き込めません。"));
  // A failure reading a database comes first and keeps its own message.
  std::filesystem::remove(folder_.file("TavikDB.PDB"));
  expectFailure(run({"-o:/dev/full"}), cannotOpen("TavikDB.PDB"));
}

}  // namespace
