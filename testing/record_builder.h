// The travel-expense application's records and databases built as bytes,
// for the tests, the fuzz checks and the example generator: the records of
// a reference list, trip records (records/trip_record.h gives their
// fields), and each of the four databases, named in its header as its file
// is named. Every test builds a trip record's bytes here.

#ifndef TAVIK2CSV_TESTING_RECORD_BUILDER_H_
#define TAVIK2CSV_TESTING_RECORD_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "records/database_names.h"

// A record of a reference list: a value the program skips, the key, the
// name and its zero byte.
std::string referenceRecord(std::int32_t key, const std::string& name,
                            std::uint32_t unusedValue = 0);

struct ReferenceName {
  std::int32_t key;
  std::string name;
};

// The database of reference list `list` (kMeans, kPayment or kCategory),
// one record for each of `names`, in their order.
std::string referenceDatabase(DatabaseIndex list, const std::vector<ReferenceName>& names);

// A trip's fields in stored order; the texts as stored bytes.
struct TripFields {
  std::int32_t skippedValue = 0;
  std::int32_t meansKey = 0;
  std::int32_t paymentKey = 0;
  std::string date;
  std::string departure;
  std::string arrival;
  std::int32_t cost = 0;
  std::int32_t duration = 0;
  std::string remarks;
  std::int32_t roundTrip = 0;
  std::int32_t settled = 0;
  std::int32_t categoryKey = 0;
};

// A record of the trip database.
std::string tripRecord(const TripFields& trip);

// The trip database, one record for each of `trips`, in their order, with
// `attributes[i]` where given.
std::string tripDatabase(const std::vector<TripFields>& trips,
                         const std::vector<std::uint8_t>& attributes = {});

#endif  // TAVIK2CSV_TESTING_RECORD_BUILDER_H_
