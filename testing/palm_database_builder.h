// Writes Palm OS databases in the layout the converter reads, for the
// tests and for the example generator: the container alone, its records
// given as bytes (testing/record_builder.h builds the application's).
// Everything is built as bytes, so a test can also cut, damage or
// rearrange what it builds.

#ifndef TAVIK2CSV_TESTING_PALM_DATABASE_BUILDER_H_
#define TAVIK2CSV_TESTING_PALM_DATABASE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

// Four bytes, most significant first.
std::string bigEndian32(std::uint32_t value);

// `text` and its zero byte.
std::string zeroTerminated(const std::string& text);

// The 78 bytes before the record entries: the database header named
// `name`, the next-record-list ID and the record count.
std::string palmHeader(const std::string& name, std::uint16_t recordCount,
                       std::uint32_t nextRecordListId = 0);

// One 8-byte record list entry.
std::string recordEntry(std::uint32_t offset, std::uint8_t attributes = 0,
                        std::uint32_t uniqueId = 0);

// A whole database: header, one entry per record (with `attributes[i]`
// where given), the two gap bytes, then the records one after the other.
std::string buildPalmDatabase(const std::string& name, const std::vector<std::string>& records,
                              const std::vector<std::uint8_t>& attributes = {});

#endif  // TAVIK2CSV_TESTING_PALM_DATABASE_BUILDER_H_
