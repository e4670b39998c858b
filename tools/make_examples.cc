// Writes the project's sample data:
//
//   make_examples FOLDER               the four example databases
//   make_examples --fuzz-seeds FOLDER  small valid sets for the fuzzer,
//                                      each in the one-file form
//   make_examples --largest FOLDER     the largest set the converter
//                                      accepts: 1000 trips with every text
//                                      at full length, 99 names of 99 bytes
//                                      in each list
//
// The committed files in examples/ and fuzz/corpus/ are exactly what this
// writes.

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "records/lookup_list.h"
#include "records/trip_record.h"
#include "testing/database_set.h"
#include "testing/file_bytes.h"
#include "testing/palm_database_builder.h"
#include "testing/record_builder.h"
#include "testing/shift_jis.h"

namespace {

struct Reference {
  std::int32_t key;
  const char* name;
};

const Reference kMeansNames[] = {{1, "電車"},     {2, "新幹線"}, {3, "バス"},
                                 {4, "タクシー"}, {5, "飛行機"}, {6, "レンタカー"}};
const Reference kPaymentNames[] = {
    {1, "現金"}, {2, "クレジットカード"}, {3, "交通系IC"}, {4, "会社請求"}};
const Reference kCategoryNames[] = {{1, "出張"}, {2, "営業"}, {3, "研修"}, {4, "通勤"}};

struct Trip {
  std::int32_t category;
  std::int32_t means;
  const char* date;
  const char* departure;
  const char* arrival;
  std::int32_t cost;
  std::int32_t payment;
  std::int32_t duration;
  const char* remarks;
  std::int32_t roundTrip;
  std::int32_t settled;
};

// Means 9 and category 9 were deleted from their lists: their trips show
// the dash text.
const Trip kTrips[] = {
    {1, 2, "2026/04/06", "東京", "新大阪", 14720, 4, 150, "大阪支社 定例会議", 1, 1},
    {2, 1, "2026/04/08", "品川", "横浜", 300, 3, 25, "A社, B社訪問", 1, 1},
    {2, 4, "2026/04/08", "横浜", "新横浜", 1850, 1, 15, "領収書あり", 0, 1},
    {1, 5, "2026/04/15", "羽田空港", "福岡空港", 32000, 2, 105, "往路のみ\n復路は翌日", 0, 0},
    {1, 3, "2026/04/15", "福岡空港", "博多", 270, 1, 20, "", 0, 0},
    {1, 5, "2026/04/16", "福岡空港", "羽田空港", 31500, 2, 100, "復路", 0, 0},
    {3, 1, "2026/05/11", "新宿", "八王子", 490, 3, 45, "新人研修", 1, 1},
    {4, 1, "2026/05/12", "大宮", "東京", 580, 3, 35, "定期券区間外", 0, 0},
    {2, 6, "2026/05/20", "名古屋", "豊田", 8800, 2, 50, "ガソリン代込み", 1, 0},
    {1, 2, "2026/06/02", "東京", "仙台", 11410, 4, 95, "東北支店", 1, 1},
    {9, 9, "2026/06/03", "仙台", "松島海岸", 420, 1, 40, "視察", 0, 0},
    {2, 1, "2026/06/10", "京都", "大阪", 580, 3, 30, "取引先訪問", 1, 0},
};

template <std::size_t N>
std::string listDatabase(DatabaseIndex list, const Reference (&references)[N]) {
  std::vector<ReferenceName> names;
  for (const Reference& reference : references) {
    names.push_back({reference.key, sjis(reference.name)});
  }
  return referenceDatabase(list, names);
}

std::string exampleTrips() {
  std::vector<TripFields> trips;
  std::vector<std::uint8_t> attributes;
  std::int32_t serial = 1;
  for (const Trip& trip : kTrips) {
    TripFields fields;
    fields.skippedValue = serial++;
    fields.meansKey = trip.means;
    fields.paymentKey = trip.payment;
    fields.date = trip.date;
    fields.departure = sjis(trip.departure);
    fields.arrival = sjis(trip.arrival);
    fields.cost = trip.cost;
    fields.duration = trip.duration;
    fields.remarks = sjis(trip.remarks);
    fields.roundTrip = trip.roundTrip;
    fields.settled = trip.settled;
    fields.categoryKey = trip.category;
    trips.push_back(fields);
    attributes.push_back(0x40);  // dirty, as a handheld leaves records after a change
  }
  return tripDatabase(trips, attributes);
}

DatabaseSet exampleSet() {
  DatabaseSet set;
  set.files[kMeans] = listDatabase(kMeans, kMeansNames);
  set.files[kPayment] = listDatabase(kPayment, kPaymentNames);
  set.files[kCategory] = listDatabase(kCategory, kCategoryNames);
  set.files[kTrip] = exampleTrips();
  return set;
}

struct NamedFile {
  std::string name;
  std::string bytes;
};

std::string seed(const std::vector<std::string>& databases) {
  DatabaseSet set;
  for (std::size_t i = 0; i < databases.size(); ++i) set.files[i] = databases[i];
  return joinDatabaseSet(set);
}

std::vector<NamedFile> fuzzSeeds() {
  const DatabaseSet exampleDatabases = exampleSet();
  std::vector<std::string> examples;
  for (const auto& file : exampleDatabases.files) examples.push_back(*file);

  const std::string emptyList = buildPalmDatabase("TavikWay", {});
  // Key 0 ends a list; equal keys; an empty name; line breaks in names.
  const std::string oddList = buildPalmDatabase(
      "TavikPay", {referenceRecord(2, "a\nb"), referenceRecord(2, "second"), referenceRecord(3, ""),
                   referenceRecord(0, "hidden"), referenceRecord(4, "x")});
  TripFields full;
  full.skippedValue = -1;
  full.meansKey = 2;
  full.paymentKey = 3;
  full.categoryKey = 4;
  full.date = std::string(11, '9');
  full.departure = std::string(99, 'd');
  full.arrival = "\r\n";
  full.cost = INT32_MIN;
  full.duration = INT32_MAX;
  full.remarks = "one\ntwo\rthree";
  TripFields blank;
  // What a UTF-8 field must be quoted for: commas, double quotes, CR and
  // LF, in texts and in names, and bytes that decode to U+FFFD beside them.
  TripFields quoted;
  quoted.meansKey = 1;
  quoted.paymentKey = 1;
  quoted.categoryKey = 1;
  quoted.date = "\"2026\"";
  quoted.departure = sjis("東京") + ",\x81\"";
  quoted.arrival = "a\r\nb";
  quoted.remarks = "\"\"\"";
  const std::string quotedList = buildPalmDatabase(
      "TavikWay", {referenceRecord(1, "say \"hi\", twice"), referenceRecord(2, sjis("表"))});

  std::vector<std::string> manyNames;
  for (std::int32_t key = 1; key <= 99; ++key)
    manyNames.push_back(referenceRecord(key, std::string(99, 'n')));
  const std::string fullList = buildPalmDatabase("TavikCat", manyNames);

  return {
      {"examples", seed(examples)},
      {"empty-trips", seed({examples[0], examples[1], examples[2], tripDatabase({})})},
      {"odd-lists", seed({oddList, oddList, emptyList, tripDatabase({full, blank}, {0x80, 0x10})})},
      {"full-lists", seed({fullList, fullList, fullList, tripDatabase({full})})},
      {"quotes", seed({quotedList, examples[1], quotedList, tripDatabase({quoted, full})})},
  };
}

// The Shift_JIS `text` repeated character by character to exactly
// `length` bytes; a single-byte filler closes an odd length.
std::string fullLength(const std::string& text, std::size_t length) {
  std::string result;
  for (std::size_t at = 0;; at = (at + 1) % text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const std::size_t size = doubleByte ? 2 : 1;
    if (result.size() + size > length) break;
    result.append(text, at, size);
    if (doubleByte) ++at;
  }
  while (result.size() < length) result += '-';
  return result;
}

DatabaseSet largestSet() {
  DatabaseSet set;
  const struct {
    DatabaseIndex list;
    const char* word;
  } lists[] = {{kMeans, "交通手段"}, {kPayment, "支払方法"}, {kCategory, "分類項目"}};
  for (const auto& list : lists) {
    std::vector<ReferenceName> names;
    for (std::int32_t key = 1; key <= kLookupRecordCapacity; ++key) {
      names.push_back({key, fullLength(sjis(list.word) + std::to_string(key), kNameCapacity - 1)});
    }
    set.files[list.list] = referenceDatabase(list.list, names);
  }
  std::vector<TripFields> all;
  for (std::int32_t i = 0; i < kTripRecordCapacity; ++i) {
    TripFields trip;
    trip.skippedValue = i;
    // Keys over the whole list, the last entries included, and now and
    // then one with no name.
    trip.meansKey = i % 101;
    trip.paymentKey = 99 - i % 100;
    trip.categoryKey = 1 + (i * 7) % 99;
    trip.date = "2026/12/31X";
    trip.departure = fullLength(sjis("東京都千代田区丸の内"), kTripTextCapacity - 1);
    trip.arrival = fullLength(sjis("大阪府大阪市北区梅田"), kTripTextCapacity - 1);
    trip.cost = 1000 * i - 250000;
    trip.duration = i;
    trip.remarks = fullLength(sjis("会議資料\n領収書、") + ",", kTripTextCapacity - 1);
    trip.roundTrip = i % 2;
    trip.settled = INT32_MIN + i;
    all.push_back(trip);
  }
  set.files[kTrip] = tripDatabase(all);
  return set;
}

// The four databases of `set` under their names.
std::vector<NamedFile> databaseFiles(const DatabaseSet& set) {
  std::vector<NamedFile> files;
  for (std::size_t i = 0; i < kDatabaseCount; ++i)
    files.push_back({kDatabaseFiles[i], *set.files[i]});
  return files;
}

bool writeAll(const std::string& folder, const std::vector<NamedFile>& files) {
  for (const NamedFile& file : files) {
    if (!writeFileBytes(folder + "/" + file.name, file.bytes)) {
      std::fprintf(stderr, "make_examples: cannot write %s/%s\n", folder.c_str(),
                   file.name.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc >= 2 ? argv[1] : "";
  const char* const usage = "usage: make_examples [--fuzz-seeds | --largest] FOLDER\n";
  if (first == "--help" || first == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  // A folder's name never begins with "-" here, so that a mistyped option
  // is not taken for one.
  if (argc == 2 && first[0] != '-') return writeAll(first, databaseFiles(exampleSet())) ? 0 : 1;
  if (argc == 3 && first == "--fuzz-seeds") return writeAll(argv[2], fuzzSeeds()) ? 0 : 1;
  if (argc == 3 && first == "--largest") {
    return writeAll(argv[2], databaseFiles(largestSet())) ? 0 : 1;
  }
  std::fputs(usage, stderr);
  return 2;
}
