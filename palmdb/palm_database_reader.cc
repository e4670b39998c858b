#include "palmdb/palm_database_reader.h"

#include <cstring>

namespace {

constexpr std::size_t kRecordCountOffset = 76;
static_assert(kRecordListStart + kRecordOffsetCapacity * kRecordEntrySize <= kDatabaseWindowSize,
              "the longest record list is viewed at once");

}  // namespace

DatabaseStatus readRecordOffsets(DatabaseFile* database, int maxCount, RecordOffsetList* list) {
  list->count = 0;
  const unsigned char* header = viewDatabaseBytes(database, 0, kRecordListStart);
  if (header == nullptr) return DatabaseStatus::unreadable;
  const int count = header[kRecordCountOffset] * 256 + header[kRecordCountOffset + 1];
  if (count > maxCount || count > kRecordOffsetCapacity) return DatabaseStatus::tooManyRecords;
  const std::size_t entriesSize = static_cast<std::size_t>(count) * kRecordEntrySize;
  const unsigned char* entries = viewDatabaseBytes(database, kRecordListStart, entriesSize);
  if (entries == nullptr) return DatabaseStatus::unreadable;
  for (int i = 0; i < count; ++i) {
    list->offsets[i] = readBigEndian32(entries + static_cast<std::size_t>(i) * kRecordEntrySize);
  }
  list->count = count;
  return DatabaseStatus::ok;
}

std::int32_t readBigEndian32(const unsigned char bytes[4]) {
  const std::uint32_t value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                              (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  // Two's complement by arithmetic, since converting an out-of-range
  // unsigned value to a signed type is not portable before C++20.
  if (value <= 0x7FFFFFFFu) return static_cast<std::int32_t>(value);
  return -static_cast<std::int32_t>(~value) - 1;
}

DatabaseStatus loadRecord(DatabaseFile* database, std::int32_t offset, std::size_t capacity,
                          RecordReader* reader) {
  reader->bytes = nullptr;
  reader->size = 0;
  reader->position = 0;
  if (offset < 0) return DatabaseStatus::unreadable;
  const std::uint64_t start = static_cast<std::uint64_t>(offset);
  if (start >= database->size) return DatabaseStatus::unreadable;
  std::size_t size = capacity;
  if (database->size - start < size) size = static_cast<std::size_t>(database->size - start);
  const unsigned char* bytes = viewDatabaseBytes(database, start, size);
  if (bytes == nullptr) return DatabaseStatus::unreadable;
  reader->bytes = bytes;
  reader->size = size;
  return DatabaseStatus::ok;
}

DatabaseStatus readNumber(RecordReader* reader, std::int32_t* value) {
  *value = 0;
  if (reader->size - reader->position < 4) return DatabaseStatus::unreadable;
  *value = readBigEndian32(reader->bytes + reader->position);
  reader->position += 4;
  return DatabaseStatus::ok;
}

DatabaseStatus readText(RecordReader* reader, std::size_t capacity, TextView* text) {
  text->bytes = "";
  text->length = 0;
  const std::size_t available = reader->size - reader->position;
  const std::size_t scanned = available < capacity ? available : capacity;
  const char* start = reinterpret_cast<const char*>(reader->bytes + reader->position);
  const void* zero = std::memchr(start, 0, scanned);
  if (zero == nullptr) {
    return scanned == capacity ? DatabaseStatus::textTooLong : DatabaseStatus::unreadable;
  }
  text->bytes = start;
  text->length = static_cast<std::size_t>(static_cast<const char*>(zero) - start);
  reader->position += text->length + 1;
  return DatabaseStatus::ok;
}
