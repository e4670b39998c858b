#include "fuzz/conversion_check.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "csvexport/conversion_run.h"
#include "csvexport/output_formats.h"
#include "csvexport/test_seam.h"
#include "testing/expected_messages.h"
#include "testing/file_bytes.h"
#include "testing/header_lines.h"
#include "testing/temporary_files.h"
#include "text/cp932.h"

namespace {

enum class Verdict { ok, unreadable, tooMany, tooLong };

// The fields of a record in stored order: a number, or a text of the given
// capacity (its zero byte included).
constexpr int kNumber = 0;
const std::vector<int> kReferenceFields = {kNumber, kNumber, 100};
const std::vector<int> kTripFields = {kNumber, kNumber, kNumber, 12,      100,     100,
                                      kNumber, kNumber, 100,     kNumber, kNumber, kNumber};

// Stored positions of the fields the CSV file uses.
enum ReferenceField { kListKey = 1, kListName = 2 };
enum TripField {
  kMeansKey = 1,
  kPaymentKey,
  kDate,
  kDeparture,
  kArrival,
  kCost,
  kDuration,
  kRemarks,
  kRoundTrip,
  kSettled,
  kCategoryKey,
};

// One stored field: `number` for a number field, `text` for a text field.
struct Field {
  std::int64_t number;
  std::string text;
};
using Record = std::vector<Field>;

std::uint32_t bytesAt(const std::string& data, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = value << 8 | static_cast<unsigned char>(data[at + i]);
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
      record->push_back(
          {value >= 0x80000000u ? std::int64_t{value} - 0x100000000 : std::int64_t{value}, ""});
      at += 4;
    } else {
      const std::size_t zero = data.find('\0', at);
      if (zero == std::string::npos || zero - at >= static_cast<std::size_t>(field)) {
        return data.size() - at >= static_cast<std::size_t>(field) ? Verdict::tooLong
                                                                   : Verdict::unreadable;
      }
      record->push_back({0, data.substr(at, zero - at)});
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

// The name a key resolves to, or the dash text: the first entry with the
// key, unless an entry with key 0 comes first.
std::string resolve(const std::vector<Record>& list, std::int64_t key) {
  for (const Record& entry : list) {
    if (entry[kListKey].number == 0) break;
    if (entry[kListKey].number == key) return entry[kListName].text;
  }
  return "-----";
}

// One trip as the bytes each column stands for, in header order: names
// resolved, numbers in signed decimal, texts as stored (line feeds not yet
// turned into CR LF). Each form of the CSV file renders its rows from
// these with a renderer of its own.
constexpr std::size_t kColumnCount = 11;
using TripColumns = std::array<std::string, kColumnCount>;

struct Lists {
  const std::vector<Record>& means;
  const std::vector<Record>& payments;
  const std::vector<Record>& categories;
};

TripColumns tripColumns(const Record& trip, const Lists& lists) {
  return {resolve(lists.categories, trip[kCategoryKey].number),
          resolve(lists.means, trip[kMeansKey].number),
          trip[kDate].text,
          trip[kDeparture].text,
          trip[kArrival].text,
          std::to_string(trip[kCost].number),
          resolve(lists.payments, trip[kPaymentKey].number),
          std::to_string(trip[kDuration].number),
          trip[kRemarks].text,
          std::to_string(trip[kRoundTrip].number),
          std::to_string(trip[kSettled].number)};
}

// The out.csv written before each run, which a failed run leaves as it was.
const std::string kEarlierOutput = "an earlier out.csv\r\n";

// A row of the Shift_JIS form: column 1 bare, column 2 after ",", the rest
// after ", "; nothing quoted; a line feed becomes CR LF, a lone CR stays.
std::string sjisRow(const TripColumns& columns) {
  std::string row;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    row += column == 0 ? "" : column == 1 ? "," : ", ";
    for (const char byte : columns[column]) {
      if (byte == '\n') row += '\r';
      row += byte;
    }
  }
  return row + "\r\n";
}

// `bytes` decoded as code page 932 by the converter's own decoder, the one
// part of the UTF-8 form the model does not work out itself: a second
// decoder would only copy the same table. tools/cp932_decode_check.py holds
// that decoder to Python's bytes.decode("cp932", "replace") byte for byte,
// on every byte, every pair and many longer texts.
std::string decoded(const std::string& bytes) {
  std::string text(kUtf8BytesPerCp932Byte * bytes.size(), '\0');
  text.resize(
      decodeCp932(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data()));
  return text;
}

// A field of the UTF-8 form: decoded; in double quotes when the decoded
// text holds a comma, a double quote, a CR or an LF, each double quote
// inside doubled and every line break kept as it is.
std::string utf8Field(const std::string& bytes) {
  std::string text = decoded(bytes);
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (const char byte : text) {
    if (byte == '"') field += '"';
    field += byte;
  }
  return field + "\"";
}

// A row of the UTF-8 form: every column after a bare ",".
std::string utf8Row(const TripColumns& columns) {
  std::string row;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    if (column > 0) row += ',';
    row += utf8Field(columns[column]);
  }
  return row + "\r\n";
}

// The CSV file in `form`, one of the CSV formats. Its header line is the
// tests' own, written apart from the program's; the messages, by
// contrast, are the table's texts (testing/expected_messages.h).
std::string csvFile(const std::vector<TripColumns>& trips, OutputFormat form) {
  const bool sjisForm = form == OutputFormat::sjis;
  std::string csv = sjisForm ? sjisHeaderLine() : utf8HeaderLine();
  for (const TripColumns& trip : trips) csv += sjisForm ? sjisRow(trip) : utf8Row(trip);
  return csv;
}

std::string failureMessage(std::size_t database, Verdict verdict) {
  const auto index = static_cast<DatabaseIndex>(database);
  return verdict == Verdict::tooMany   ? tooManyRecords(index)
         : verdict == Verdict::tooLong ? textTooLong(index)
                                       : unreadable(index);
}

// `bytes` between quotes, printable ASCII as it is, everything else escaped.
std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  for (const char byte : bytes) {
    const unsigned char value = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += byte;
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (value >= 0x20 && value < 0x7F) {
      out += byte;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[value >> 4];
      out += kHex[value & 0xF];
    }
  }
  return out + "\"";
}

// Where `actual` first differs from `expected` (which it does), readable on
// any terminal: the sizes, the offset and line, then a few bytes of each
// side from a little before it.
std::string firstDifference(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  std::size_t line = 1;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    if (actual[at] == '\n') ++line;
    ++at;
  }
  // A little of what both share, so that the place can be found by eye.
  const std::size_t from = at < 8 ? 0 : at - 8;
  const std::size_t shown = at - from + 16;
  return std::to_string(actual.size()) + " bytes, not " + std::to_string(expected.size()) +
         "; first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
         "); from byte " + std::to_string(from) + " it holds " +
         quoted(actual.substr(from, shown)) + ", not " + quoted(expected.substr(from, shown));
}

// The default format is run with no -f:, as the default it is.
std::string runInProcess(const std::string& folder, OutputFormat form, const RunSystem& system,
                         int* status) {
  const std::string input = "-i:" + folder;
  const std::string output = "-o:" + folder + "/out.csv";
  const std::string format = std::string("-f:") + formatName(form);
  const char* arguments[] = {"tavik2csv", input.c_str(), output.c_str(), format.c_str()};
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* console = open_memstream(&text, &length);
  if (console == nullptr) return "<no console>";
  *status = runConversion(form == kDefaultFormat ? 3 : 4, arguments, console, stderr, system);
  std::fclose(console);
  std::string printed(text, length);
  std::free(text);
  return printed;
}

}  // namespace

const std::vector<OutputFormat>& checkedFormats() {
  static const std::vector<OutputFormat> formats = [] {
    std::vector<OutputFormat> list;
    list.reserve(static_cast<std::size_t>(outputFormats().count));
    for (const OutputFormatEntry& entry : outputFormats()) list.push_back(entry.format);
    return list;
  }();
  return formats;
}

const char* formatName(OutputFormat format) { return outputFormat(format).name; }

ExpectedOutcome expectedOutcome(const DatabaseSet& set, OutputFormat form) {
  std::vector<Record> records[kDatabaseCount];
  for (std::size_t i = 0; i < kDatabaseCount; ++i) {
    if (!set.files[i]) return {false, cannotOpen(static_cast<DatabaseIndex>(i)), ""};
    const bool trips = i == kDatabaseCount - 1;
    const Verdict verdict = parseDatabase(*set.files[i], trips ? 1000 : 99,
                                          trips ? kTripFields : kReferenceFields, &records[i]);
    if (verdict != Verdict::ok) return {false, failureMessage(i, verdict), ""};
  }
  const Lists lists = {records[0], records[1], records[2]};
  std::vector<TripColumns> trips;
  for (const Record& trip : records[3]) trips.push_back(tripColumns(trip, lists));
  switch (form) {
    case OutputFormat::sjis:
    case OutputFormat::utf8:
      break;
    case OutputFormat::xlsx:
      return {true, kSuccess, ""};
  }
  return {true, kSuccess, csvFile(trips, form)};
}

std::string convertAndCheck(const DatabaseSet& set, const std::string& folder, OutputFormat form,
                            WriteFailure failure) {
  if (!writeFileBytes(folder + "/out.csv", kEarlierOutput)) return "cannot write out.csv";
  if (!writeDatabaseSet(folder, set)) return "cannot write the databases into " + folder;

  int writes = 0;
  bool failed = false;
  const SeamedSystem seams([&](TestSeam point, int) {
    if (point != TestSeam::write || failure.at == 0) return false;
    ++writes;
    const bool fails = failure.lasting ? writes >= failure.at : writes == failure.at;
    failed = failed || fails;
    return fails;
  });
  int status = 1;
  const std::string console = runInProcess(folder, form, seams.calls(), &status);
  const std::string csv = readFileBytes(folder + "/out.csv");
  const ExpectedOutcome expected = [&] {
    ExpectedOutcome outcome = expectedOutcome(set, form);
    if (failed) {
      if (outcome.success) {
        outcome.message = form == OutputFormat::xlsx ? kWorkbookCannotWrite : kCannotWrite;
      }
      outcome.success = false;
    }
    // A failed run leaves the earlier file as it was.
    if (!outcome.success) outcome.csv = kEarlierOutput;
    return outcome;
  }();

  if (console != expected.message)
    return "printed " + quoted(console) + ", not " + quoted(expected.message);
  if (status != (expected.success ? 0 : -1)) return "status " + std::to_string(status);
  const DatabaseSet after = readDatabaseSet(folder);
  if (after.files != set.files) return "a database changed";
  if (!temporaryOutputFiles(folder).empty()) return "a temporary file was left";
  if (form == OutputFormat::xlsx && expected.success) {
    // A zip's first local header, and its end record (22 bytes, no
    // comment) closing the file.
    const bool zip = csv.size() > 26 && csv.compare(0, 4, "PK\x03\x04") == 0 &&
                     csv.compare(csv.size() - 22, 4, "PK\x05\x06") == 0;
    return zip ? "" : "the workbook is no whole zip archive: " + quoted(csv.substr(0, 16));
  }
  if (csv == expected.csv) return "";
  const char* const what =
      expected.success ? "the CSV file: " : "after a failure the CSV file is not the earlier one: ";
  return what + firstDifference(csv, expected.csv);
}
