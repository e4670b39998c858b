#include "records/trip_record.h"

#include <cstring>

namespace {

constexpr int kTripNumbers = 8;
constexpr std::size_t kTripRecordMaxBytes =
    kTripNumbers * 4 + kDateCapacity + 3 * kTripTextCapacity;

// A fingerprint of `length` bytes: a sum and a rotating mix of their
// 8-byte words, two chains the processor runs side by side. Not for an
// adversary, only to tell another version's bytes from these.
std::uint64_t fingerprint(const unsigned char* bytes, std::size_t length) {
  std::uint64_t sum = length;
  std::uint64_t mixed = 0;
  auto add = [&](std::uint64_t word) {
    sum += word;
    mixed ^= word;
    mixed = mixed << 7 | mixed >> 57;
  };
  std::size_t at = 0;
  for (; length - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    add(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes + at, length - at);
  add(tail);
  return sum ^ mixed * 0x9E3779B97F4A7C15u;
}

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
  layout->fingerprint =
      status == DatabaseStatus::ok ? fingerprint(reader.bytes, reader.position) : 0;
  return status;
}

DatabaseStatus viewTripRecord(DatabaseFile* database, std::int32_t offset, const TripLayout& layout,
                              TripRecord* record) {
  std::size_t size = kTripNumbers * 4;
  for (const std::uint8_t length : layout.textLengths) size += length + 1u;
  RecordReader reader;
  const DatabaseStatus status = loadRecord(database, offset, size, &reader);
  if (status != DatabaseStatus::ok || reader.size != size ||
      fingerprint(reader.bytes, size) != layout.fingerprint) {
    return DatabaseStatus::unreadable;
  }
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
