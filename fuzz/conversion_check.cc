#include "fuzz/conversion_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "csvexport/conversion_run.h"
#include "tools/palm_database_builder.h"
#include "tools/shift_jis.h"

namespace {

enum class Verdict { ok, unreadable, tooMany, tooLong };

// A field of a record: a number, or a text of the given capacity.
constexpr int kNumber = 0;
const std::vector<int> kReferenceFields = {kNumber, kNumber, 100};
const std::vector<int> kTripFields = {kNumber, kNumber, kNumber, 12,      100,     100,
                                      kNumber, kNumber, 100,     kNumber, kNumber, kNumber};

struct Record {
  std::vector<std::int64_t> numbers;
  std::vector<std::string> texts;
};

std::uint32_t bytesAt(const std::string& data, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
  return value;
}

Verdict parseRecord(const std::string& data, std::uint32_t offset, const std::vector<int>& fields,
                    Record* record) {
  if (offset >= 0x80000000u || offset >= data.size()) return Verdict::unreadable;
  std::size_t at = offset;
  for (int field : fields) {
    if (field == kNumber) {
      if (data.size() - at < 4) return Verdict::unreadable;
      const std::uint32_t value = bytesAt(data, at, 4);
      record->numbers.push_back(value >= 0x80000000u ? std::int64_t{value} - 0x100000000
                                                     : std::int64_t{value});
      at += 4;
    } else {
      const std::size_t zero = data.find('\0', at);
      if (zero == std::string::npos || zero - at >= static_cast<std::size_t>(field)) {
        return data.size() - at >= static_cast<std::size_t>(field) ? Verdict::tooLong
                                                                   : Verdict::unreadable;
      }
      record->texts.push_back(data.substr(at, zero - at));
      at = zero + 1;
    }
  }
  return Verdict::ok;
}

Verdict parseDatabase(const std::string& data, std::size_t maxCount, const std::vector<int>& fields,
                      std::vector<Record>* records) {
  if (data.size() < 78) return Verdict::unreadable;
  const std::size_t count = bytesAt(data, 76, 2);
  if (count > maxCount) return Verdict::tooMany;
  if (data.size() < 78 + 8 * count) return Verdict::unreadable;
  for (std::size_t i = 0; i < count; ++i) {
    Record record;
    const Verdict verdict = parseRecord(data, bytesAt(data, 78 + 8 * i, 4), fields, &record);
    if (verdict != Verdict::ok) return verdict;
    records->push_back(record);
  }
  return Verdict::ok;
}

// The name a key resolves to, or the dash text.
std::string resolve(const std::vector<Record>& list, std::int64_t key) {
  for (const Record& entry : list) {
    if (entry.numbers[1] == 0) break;
    if (entry.numbers[1] == key) return entry.texts[0];
  }
  return "-----";
}

std::size_t countLineFeeds(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The texts, converted once: the fuzzer checks many thousand runs a second.
const std::string kHeaderLine =
    sjis("分類,手段,日付,出発地,到着地,費用,支払方法,所要時間,備考,往復,清算済") + "\r\n";
const std::string kSuccess = sjis("成功しました。") + "\r\n";
const std::string kCannotOpen = sjis(" を開けません。");
const std::string kUnreadable = sjis(" を読み込めません。");
const std::string kTooMany = sjis(" のレコードが多すぎます。");
const std::string kTooLong = sjis(" に長すぎる文字列があります。");

std::string failureMessage(int database, Verdict verdict) {
  const std::string& suffix = verdict == Verdict::tooMany   ? kTooMany
                              : verdict == Verdict::tooLong ? kTooLong
                                                            : kUnreadable;
  return kDatabaseSetFiles[database] + suffix;
}

std::string runInProcess(const std::string& folder, int* status) {
  const std::string input = "-i:" + folder;
  const std::string output = "-o:" + folder + "/out.csv";
  const char* arguments[] = {"tavik2csv", input.c_str(), output.c_str()};
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* console = open_memstream(&text, &length);
  if (console == nullptr) return "<no console>";
  *status = runConversion(3, arguments, console);
  std::fclose(console);
  const std::string printed(text, length);
  std::free(text);
  return printed;
}

}  // namespace

ExpectedOutcome expectedOutcome(const DatabaseSet& set) {
  std::vector<Record> records[kDatabaseSetSize];
  for (int i = 0; i < kDatabaseSetSize; ++i) {
    if (!set.files[i]) return {false, kDatabaseSetFiles[i] + kCannotOpen, 0};
    const bool trips = i == kDatabaseSetSize - 1;
    const Verdict verdict = parseDatabase(*set.files[i], trips ? 1000 : 99,
                                          trips ? kTripFields : kReferenceFields, &records[i]);
    if (verdict != Verdict::ok) return {false, failureMessage(i, verdict), 0};
  }
  const std::vector<Record>& means = records[0];
  const std::vector<Record>& payments = records[1];
  const std::vector<Record>& categories = records[2];
  std::size_t lineFeeds = 1;
  for (const Record& trip : records[3]) {
    lineFeeds += 1 + countLineFeeds(resolve(categories, trip.numbers[7])) +
                 countLineFeeds(resolve(means, trip.numbers[1])) +
                 countLineFeeds(resolve(payments, trip.numbers[2]));
    for (const std::string& text : trip.texts) lineFeeds += countLineFeeds(text);
  }
  return {true, kSuccess, lineFeeds};
}

std::string convertAndCheck(const DatabaseSet& set, const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove(folder + "/out.csv", ignored);
  for (int i = 0; i < kDatabaseSetSize; ++i) {
    const std::string path = folder + "/" + kDatabaseSetFiles[i];
    std::filesystem::remove(path, ignored);
    if (set.files[i] && !writeFileBytes(path, *set.files[i])) return "cannot write " + path;
  }

  int status = 1;
  const std::string console = runInProcess(folder, &status);
  const std::string csv = readFileBytes(folder + "/out.csv");
  const ExpectedOutcome expected = expectedOutcome(set);

  if (console != expected.message)
    return "printed \"" + console + "\", not \"" + expected.message + "\"";
  if (status != (expected.success ? 0 : -1)) return "status " + std::to_string(status);
  const DatabaseSet after = readDatabaseSet(folder);
  if (after.files != set.files) return "a database changed";
  if (!expected.success) {
    return csv == kHeaderLine ? "" : "the CSV file after a failure is not the header line alone";
  }
  if (csv.compare(0, kHeaderLine.size(), kHeaderLine) != 0) return "no header line";
  for (std::size_t at = csv.find('\n'); at != std::string::npos; at = csv.find('\n', at + 1)) {
    if (at == 0 || csv[at - 1] != '\r') return "a line feed without CR at " + std::to_string(at);
  }
  if (countLineFeeds(csv) != expected.lineFeeds) {
    return std::to_string(countLineFeeds(csv)) + " line feeds, not " +
           std::to_string(expected.lineFeeds);
  }
  return "";
}
