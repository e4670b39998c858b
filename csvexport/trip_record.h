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

#ifndef TAVIK2CSV_CSVEXPORT_TRIP_RECORD_H_
#define TAVIK2CSV_CSVEXPORT_TRIP_RECORD_H_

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

// Reads the trip record at `offset`; its texts stay valid until `database`
// is read again. Returns ok, or why the database is refused: the checks run
// in field order and the first that fails decides.
DatabaseStatus readTripRecord(DatabaseFile* database, std::int32_t offset, TripRecord* record);

#endif  // TAVIK2CSV_CSVEXPORT_TRIP_RECORD_H_
