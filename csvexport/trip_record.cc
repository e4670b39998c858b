#include "csvexport/trip_record.h"

#include <cstring>

namespace {

constexpr int kTripNumbers = 8;
constexpr std::size_t kTripRecordMaxBytes =
    kTripNumbers * 4 + kDateCapacity + 3 * kTripTextCapacity;

}  // namespace

DatabaseStatus checkTripRecord(DatabaseFile* database, std::int32_t offset, TripLayout* layout) {
  RecordReader reader;
  DatabaseStatus status = loadRecord(database, offset, kTripRecordMaxBytes, &reader);
  // Each step runs only while all before it succeeded, so the first
  // failure is the one reported.
  auto numbers = [&](std::size_t count) {
    if (status != DatabaseStatus::ok) return;
    if (reader.size - reader.position < 4 * count) {
      status = DatabaseStatus::unreadable;
      return;
    }
    reader.position += 4 * count;
  };
  int texts = 0;
  auto text = [&](std::size_t capacity) {
    TextView value = {"", 0};
    if (status == DatabaseStatus::ok) status = readText(&reader, capacity, &value);
    // Capacities are at most 100: a length fits a byte.
    layout->textLengths[texts++] = static_cast<std::uint8_t>(value.length);
  };
  numbers(3);
  text(kDateCapacity);
  text(kTripTextCapacity);
  text(kTripTextCapacity);
  numbers(2);
  text(kTripTextCapacity);
  numbers(3);
  return status;
}

DatabaseStatus viewTripRecord(DatabaseFile* database, std::int32_t offset, const TripLayout& layout,
                              TripRecord* record) {
  std::size_t size = kTripNumbers * 4;
  for (const std::uint8_t length : layout.textLengths) size += length + 1u;
  RecordReader reader;
  const DatabaseStatus status = loadRecord(database, offset, size, &reader);
  if (status != DatabaseStatus::ok || reader.size != size) return DatabaseStatus::unreadable;
  const unsigned char* at = reader.bytes;
  bool intact = true;
  auto number = [&]() {
    const std::int32_t value = readBigEndian32(at);
    at += 4;
    return value;
  };
  int texts = 0;
  auto text = [&]() {
    const std::size_t length = layout.textLengths[texts++];
    const TextView value = {reinterpret_cast<const char*>(at), length};
    intact = intact && at[length] == 0;
    at += length + 1;
    return value;
  };
  record->skippedValue = number();
  record->meansKey = number();
  record->paymentKey = number();
  record->date = text();
  record->departure = text();
  record->arrival = text();
  record->cost = number();
  record->duration = number();
  record->remarks = text();
  record->roundTrip = number();
  record->settled = number();
  record->categoryKey = number();
  return intact ? DatabaseStatus::ok : DatabaseStatus::unreadable;
}
