/*
 * Turns field values into the bytes of reference and trip records, then hands the finished records
 * to buildPalmDatabase, which lays out the container. Integers become four big-endian bytes and
 * texts end in a zero, with no padding between fields, so a field's position depends on the
 * lengths of the texts before it.
 */
#include "testing/record_builder.h"

#include <cstring>

#include "testing/palm_database_builder.h"

namespace {

// The name in a database's header: its file's name without ".PDB".
std::string headerName(DatabaseIndex database) {
  const char* const file = kDatabaseFiles[database];
  // strcspn stops at the first dot, or at the end of the name when it has none.
  return std::string(file, std::strcspn(file, "."));
}

// The cast keeps the two's-complement bits: -1 is written as FF FF FF FF.
std::string number(std::int32_t value) { return bigEndian32(static_cast<std::uint32_t>(value)); }

}  // namespace

std::string referenceRecord(std::int32_t key, const std::string& name, std::uint32_t unusedValue) {
  return bigEndian32(unusedValue) + number(key) + zeroTerminated(name);
}

std::string referenceDatabase(DatabaseIndex list, const std::vector<ReferenceName>& names) {
  std::vector<std::string> records;
  records.reserve(names.size());
  for (const ReferenceName& name : names) records.push_back(referenceRecord(name.key, name.name));
  return buildPalmDatabase(headerName(list), records);
}

std::string tripRecord(const TripFields& trip) {
  // The order of these terms is the record's layout. Eight numbers and four texts make 36 bytes
  // when every text is empty.
  return number(trip.skippedValue) + number(trip.meansKey) + number(trip.paymentKey) +
         zeroTerminated(trip.date) + zeroTerminated(trip.departure) + zeroTerminated(trip.arrival) +
         number(trip.cost) + number(trip.duration) + zeroTerminated(trip.remarks) +
         number(trip.roundTrip) + number(trip.settled) + number(trip.categoryKey);
}

std::string tripDatabase(const std::vector<TripFields>& trips,
                         const std::vector<std::uint8_t>& attributes) {
  std::vector<std::string> records;
  records.reserve(trips.size());
  for (const TripFields& trip : trips) records.push_back(tripRecord(trip));
  return buildPalmDatabase(headerName(kTrip), records, attributes);
}
