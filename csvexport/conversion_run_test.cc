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
#include "testing/database_set.h"
#include "testing/expected_messages.h"
#include "testing/file_bytes.h"
#include "testing/header_lines.h"
#include "testing/palm_database_builder.h"
#include "testing/record_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shift_jis.h"
#include "testing/temporary_files.h"

namespace {

class ConversionRunTest : public testing::Test {
 protected:
  ConversionRunTest() {
    DatabaseSet set;
    set.files[kMeans] =
        referenceDatabase(kMeans, {{1, sjis("電車")}, {2, sjis("新幹線")}, {3, ""}});
    set.files[kPayment] = referenceDatabase(kPayment, {{1, sjis("現金")}, {2, "IC,card"}});
    set.files[kCategory] = referenceDatabase(kCategory, {{7, sjis("出張")}});
    set.files[kTrip] = tripDatabase({});
    EXPECT_TRUE(writeDatabaseSet(folder_.path(), set));
  }

  std::string path(DatabaseIndex database) const { return folder_.file(kDatabaseFiles[database]); }

  void write(DatabaseIndex database, const std::string& bytes) {
    ASSERT_TRUE(writeFileBytes(path(database), bytes));
  }

  void writeTrips(const std::vector<TripFields>& trips) { write(kTrip, tripDatabase(trips)); }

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
        sjisHeaderLine() + sjis("出張,電車, 2026/04/01, 東京, 品川, 170") + "\r\n";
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
            sjisHeaderLine() +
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
            utf8HeaderLine() +
                "出張,新幹線,2026/04/01,東京,新大阪,14720,現金,150,打ち合わせ,1,0\r\n"
                "出張,,2026/04/01,\"表\"\"ソ\"\"\",新大阪,14720,\"IC,card\",150,\"a\r\nb\",1,0\r\n"
                "-----,新幹線,2026/04/01,東京,新大阪,14720,-----,150,\xEF\xBF\xBD,1,0\r\n");
}

TEST_F(ConversionRunTest, Utf8FailuresChangeNothing) {
  write(kTrip, palmHeader("TavikDB", 2));
  expectFailureChangesNothing(unreadable(kTrip), {"-f:utf8"});
  std::filesystem::remove(path(kPayment));
  expectFailureChangesNothing(cannotOpen(kPayment), {"-f:utf8"});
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
  expectFailure(run(), cannotOpen(kTrip));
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
  write(kTrip, palmHeader("TavikDB", 3, 0x12345678) +
                   recordEntry(start + static_cast<std::uint32_t>(a.size()), 0x80) +
                   recordEntry(start, 0x20) +
                   recordEntry(start + static_cast<std::uint32_t>(a.size())) + a + b);
  EXPECT_EQ(run().status, 0);
  auto row = [](const char* cost) {
    return sjis("出張,新幹線, 2026/04/01, 東京, 新大阪, ") + cost +
           sjis(", 現金, 150, 打ち合わせ, 1, 0\r\n");
  };
  EXPECT_EQ(csv(), sjisHeaderLine() + row("2") + row("1") + row("2"));
}

TEST_F(ConversionRunTest, ConvertsTheMostTripsWithEveryTextAtFullLength) {
  // Far more than one buffer of output, so rows cross every refill.
  TripFields trip = tokyoToOsaka();
  trip.date = "2026/12/31X";
  trip.departure = std::string(98, 'd') + "\n";
  trip.arrival = std::string(99, 'a');
  trip.remarks = std::string(99, '\n');
  std::vector<TripFields> trips;
  std::string expected = sjisHeaderLine();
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
  EXPECT_EQ(csv(), sjisHeaderLine());
}

TEST_F(ConversionRunTest, AMissingDatabaseEndsTheRunChangingNothing) {
  // Missing, and a folder in its place: each in the load order.
  for (const DatabaseIndex database : {kMeans, kPayment, kCategory, kTrip}) {
    const std::string saved = readFileBytes(path(database));
    std::filesystem::remove(path(database));
    expectFailureChangesNothing(cannotOpen(database));
    std::filesystem::create_directory(path(database));
    expectFailureChangesNothing(cannotOpen(database));
    std::filesystem::remove(path(database));
    write(database, saved);
  }
}

TEST_F(ConversionRunTest, ANamedPipeInADatabasesPlaceCannotBeOpened) {
  // Opening it for reading would wait for a writer forever.
  std::filesystem::remove(path(kTrip));
  ASSERT_EQ(mkfifo(path(kTrip).c_str(), 0600), 0);
  expectFailureChangesNothing(cannotOpen(kTrip));
}

TEST_F(ConversionRunTest, TheFirstFailingDatabaseInLoadOrderIsTheOneNamed) {
  std::filesystem::remove(path(kTrip));
  std::filesystem::remove(path(kPayment));
  write(kCategory, "short");
  expectFailure(run(), cannotOpen(kPayment));
}

TEST_F(ConversionRunTest, RefusesDamagedDatabasesBeforeWritingAnyRow) {
  const std::string good = tripRecord(tokyoToOsaka());
  TripFields longDate = tokyoToOsaka();
  longDate.date = "2026/04/01 ";  // 11 bytes fit
  TripFields tooLongDate = tokyoToOsaka();
  tooLongDate.date = "2026/04/01 X";  // 12 do not
  TripFields longRemarks = tokyoToOsaka();
  longRemarks.remarks = std::string(100, 'r');
  std::vector<ReferenceName> manyReferences;
  for (std::int32_t key = 1; key <= 100; ++key) manyReferences.push_back({key, "x"});
  std::string manyTrips = palmHeader("TavikDB", 1001);

  struct Case {
    DatabaseIndex database;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {kMeans, "", unreadable(kMeans)},
      {kPayment, palmHeader("TavikPay", 2) + recordEntry(94), unreadable(kPayment)},
      {kCategory, referenceDatabase(kCategory, manyReferences), tooManyRecords(kCategory)},
      {kMeans, referenceDatabase(kMeans, {{1, std::string(100, 'n')}}), textTooLong(kMeans)},
      {kTrip, manyTrips, tooManyRecords(kTrip)},
      {kTrip, tripDatabase({tokyoToOsaka(), tooLongDate}), textTooLong(kTrip)},
      {kTrip, tripDatabase({tokyoToOsaka(), longRemarks}), textTooLong(kTrip)},
      {kTrip, buildPalmDatabase("TavikDB", {good, good.substr(0, good.size() - 1)}),
       unreadable(kTrip)},
      {kTrip, palmHeader("TavikDB", 1) + recordEntry(0x7FFFFFF0), unreadable(kTrip)},
      {kTrip, palmHeader("TavikDB", 1) + recordEntry(0xFFFFFFF0), unreadable(kTrip)},
      // The first failure in record and field order decides.
      {kTrip, buildPalmDatabase("TavikDB", {tripRecord(longRemarks), good.substr(0, 10)}),
       textTooLong(kTrip)},
  };
  for (const Case& c : cases) {
    const std::string saved = readFileBytes(path(c.database));
    write(c.database, c.bytes);
    expectFailureChangesNothing(c.message);
    write(c.database, saved);
  }

  writeTrips({longDate});
  EXPECT_EQ(run().status, 0);
}

TEST_F(ConversionRunTest, AnExistingCsvFileOutlivesAFailedRun) {
  // Not even emptied, and never the header line alone in its place.
  ASSERT_TRUE(writeFileBytes(csvPath(), std::string(5000, 'o')));
  std::filesystem::remove(path(kCategory));
  expectFailure(run(), cannotOpen(kCategory));
  EXPECT_EQ(csv(), std::string(5000, 'o'));
}

TEST_F(ConversionRunTest, OutputPathsOfAnyLengthTheSystemTakes) {
  std::string deep = folder_.path();
  while (deep.size() < 300) deep += "/" + std::string(50, 'd');
  std::filesystem::create_directories(deep);
  const std::string longest = deep + "/" + std::string(255, 'c');
  EXPECT_EQ(run({"-o:" + longest}).status, 0);
  EXPECT_EQ(readFileBytes(longest), sjisHeaderLine());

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
  EXPECT_EQ(readFileBytes(folder_.file("later.csv")), sjisHeaderLine());
}

TEST_F(ConversionRunTest, InputFoldersOfAnyLengthTheSystemTakes) {
  std::string deep = folder_.path();
  while (deep.size() < 300) deep += "/" + std::string(50, 'i');
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(writeDatabaseSet(deep, readDatabaseSet(folder_.path())));
  EXPECT_EQ(run({"-i:" + deep}).status, 0);
  EXPECT_EQ(run({"-i:" + deep + "/."}).status, 0);
  // A folder whose database paths do not fit a path cannot be read from:
  // the run says so before it creates anything, whether or not the output
  // is there already.
  std::string tooLong = deep;
  while (tooLong.size() <= PATH_MAX) tooLong += "/" + std::string(200, 'p');
  std::filesystem::remove(csvPath());
  expectFailure(run({"-i:" + tooLong}), cannotOpen(kMeans));
  EXPECT_FALSE(std::filesystem::exists(csvPath()));
  ASSERT_TRUE(writeFileBytes(csvPath(), "earlier"));
  expectFailure(run({"-i:" + tooLong}), cannotOpen(kMeans));
  EXPECT_EQ(csv(), "earlier");
}

TEST_F(ConversionRunTest, AFailedWriteIsNotSuccess) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  writeTrips({tokyoToOsaka()});
  expectFailure(run({"-o:/dev/full"}), kCannotWrite);
  // A failure reading a database comes first and keeps its own message.
  std::filesystem::remove(path(kTrip));
  expectFailure(run({"-o:/dev/full"}), cannotOpen(kTrip));
}

}  // namespace
