/*
 * Builds a Palm database as one byte string, front to back. buildPalmDatabase takes the header
 * from palmHeader and each list entry from recordEntry, working out every record's offset from the
 * sizes before any record is appended. Numbers pass through the big-endian helpers, so the bytes
 * do not depend on the host's byte order.
 */
#include "testing/palm_database_builder.h"

#include <cstdio>

namespace {

constexpr std::size_t kNameFieldSize = 32;
// The sum of what palmHeader writes: 32 bytes of name, 4 of attributes and version, 24 of dates,
// numbers and offsets, 8 of type and creator, 10 for the rest. A field added there moves every
// offset.
constexpr std::size_t kRecordListStart = 78;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kGapSize = 2;

std::string bigEndian16(std::uint16_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

}  // namespace

std::string bigEndian32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
          static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// The count is explicit because appending the literal "\0" would add nothing.
std::string zeroTerminated(const std::string& text) { return text + std::string(1, '\0'); }

std::string palmHeader(const std::string& name, std::uint16_t recordCount,
                       std::uint32_t nextRecordListId) {
  // At most 31 bytes of the name are kept, so the field always ends in a zero. The cut counts
  // bytes and may split a double-byte character.
  std::string header = name.substr(0, kNameFieldSize - 1);
  header.resize(kNameFieldSize, '\0');
  header += bigEndian16(0x0000);      // attributes
  header += bigEndian16(0x0001);      // version
  header += bigEndian32(0xB5A4C000);  // creation date
  header += bigEndian32(0xB5A4C000);  // modification date
  header += bigEndian32(0);           // last backup date
  header += bigEndian32(0);           // modification number
  header += bigEndian32(0);           // application info offset
  header += bigEndian32(0);           // sort info offset
  header += "DATA";                   // type
  header += "TvkX";                   // creator
  header += bigEndian32(0);           // unique ID seed
  header += bigEndian32(nextRecordListId);
  header += bigEndian16(recordCount);
  return header;
}

std::string recordEntry(std::uint32_t offset, std::uint8_t attributes, std::uint32_t uniqueId) {
  // The ID has three bytes: 1 becomes 00 00 00 01, and substr(1) drops the top byte, whose place
  // the attributes take.
  return bigEndian32(offset) + static_cast<char>(attributes) +
         bigEndian32(uniqueId & 0xFFFFFF).substr(1);
}

std::string buildPalmDatabase(const std::string& name, const std::vector<std::string>& records,
                              const std::vector<std::uint8_t>& attributes) {
  std::string database = palmHeader(name, static_cast<std::uint16_t>(records.size()));
  // With two records the first offset is 78 + 8 * 2 + 2 = 96; if that record has 10 bytes, the
  // second begins at 106.
  std::size_t offset = kRecordListStart + kEntrySize * records.size() + kGapSize;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::uint8_t attribute = i < attributes.size() ? attributes[i] : 0;
    database += recordEntry(static_cast<std::uint32_t>(offset), attribute,
                            static_cast<std::uint32_t>(i + 1));
    offset += records[i].size();
  }
  database += std::string(kGapSize, '\0');
  for (const std::string& record : records) database += record;
  return database;
}
