// Trip records of the trip database ("TavikDB.PDB").
//
// Fields in stored order; numbers are 4-byte big-endian signed values,
// texts end at their zero byte (capacity includes it):
//
//   number  skippedValue   never written out
//   number  meansKey       key into the means-of-transport list
//   number  paymentKey     key into the payment-method list
//   text    date           12 bytes
//   text    departure      100 bytes
//   text    arrival        100 bytes
//   number  cost
//   number  duration
//   text    remarks        100 bytes
//   number  roundTrip
//   number  settled
//   number  categoryKey    key into the category list

#ifndef TAVIK2CSV_RECORDS_TRIP_RECORD_H_
#define TAVIK2CSV_RECORDS_TRIP_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "palmdb/palm_database_reader.h"

constexpr std::size_t kDateCapacity = 12;
constexpr std::size_t kTripTextCapacity = 100;
constexpr int kTripRecordCapacity = kRecordOffsetCapacity;

// The texts point into the database's read window: a record is written
// out before the next one is read.
struct TripRecord {
  std::int32_t skippedValue;
  std::int32_t meansKey;
  std::int32_t paymentKey;
  TextView date;
  TextView departure;
  TextView arrival;
  std::int32_t cost;
  std::int32_t duration;
  TextView remarks;
  std::int32_t roundTrip;
  std::int32_t settled;
  std::int32_t categoryKey;
};

// The lengths of a record's four texts, as reading it found them: enough
// to view the same record again without searching for its zero bytes; and
// a fingerprint of its bytes, to tell whether the second reading found the
// same ones.
struct TripLayout {
  std::uint64_t fingerprint;
  std::uint8_t textLengths[4];
};

// Checks the trip record at `offset` and finds its layout. Returns ok, or
// why the database is refused: the checks run in field order and the first
// that fails decides.
DatabaseStatus checkTripRecord(DatabaseFile* database, std::int32_t offset, TripLayout* layout);

// Views the record at `offset`, as checkTripRecord found it; its texts
// stay valid until `database` is read again. Returns
// unreadable, and nothing else, when its bytes are no longer all there, no
// longer end each text where they did, or are other bytes: the file
// changed. (A write under way when the run first looked at the file has
// set the file's times already, so only its bytes can tell.)
DatabaseStatus viewTripRecord(DatabaseFile* database, std::int32_t offset, const TripLayout& layout,
                              TripRecord* record);

#endif  // TAVIK2CSV_RECORDS_TRIP_RECORD_H_
