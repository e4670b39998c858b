#include "csvexport/trip_record.h"

namespace {

constexpr std::size_t kTripRecordMaxBytes = 9 * 4 + kDateCapacity + 3 * kTripTextCapacity;

}  // namespace

DatabaseStatus readTripRecord(DatabaseFile* database, std::int32_t offset, TripRecord* record) {
  RecordReader reader;
  DatabaseStatus status = loadRecord(database, offset, kTripRecordMaxBytes, &reader);
  // Each step runs only while all before it succeeded, so the first
  // failure is the one reported.
  auto number = [&](std::int32_t* value) {
    if (status == DatabaseStatus::ok) status = readNumber(&reader, value);
  };
  auto text = [&](TextView* value, std::size_t capacity) {
    if (status == DatabaseStatus::ok) status = readText(&reader, capacity, value);
  };
  number(&record->skippedValue);
  number(&record->meansKey);
  number(&record->paymentKey);
  text(&record->date, kDateCapacity);
  text(&record->departure, kTripTextCapacity);
  text(&record->arrival, kTripTextCapacity);
  number(&record->cost);
  number(&record->duration);
  text(&record->remarks, kTripTextCapacity);
  number(&record->roundTrip);
  number(&record->settled);
  number(&record->categoryKey);
  return status;
}
