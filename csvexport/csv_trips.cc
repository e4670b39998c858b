#include "csvexport/csv_trips.h"

#include "csvexport/trip_row.h"

namespace {

// The lists' names in the file's format, for the run under way.
ReferenceLists names;

void begin(CsvOutput* output) { appendCsvHeader(output); }

template <OutputFormat format>
void prepare(const LoadedLists& lists) {
  NameColumn* const columns[] = {&names.means, &names.payments, &names.categories};
  const LookupList* const loaded[] = {lists.means, lists.payments, lists.categories};
  for (int i = 0; i < 3; ++i) {
    columns[i]->list = loaded[i];
    prepareNames(columns[i], format);
  }
}

// Each record is written out straight from the bytes just read. A record
// can only fail here if the file changed since it was checked.
DatabaseStatus writeTrips(const CheckedTrips& trips, CsvOutput* output, bool* failed) {
  *failed = false;
  TripRecord trip;
  for (int i = 0; i < trips.offsets->count; ++i) {
    const DatabaseStatus status =
        viewTripRecord(trips.database, trips.offsets->offsets[i], trips.layouts[i], &trip);
    if (status != DatabaseStatus::ok) return status;
    // Checked records always fit their row.
    if (!appendTripRow(output, trip, names)) return DatabaseStatus::textTooLong;
  }
  return DatabaseStatus::ok;
}

}  // namespace

const TripWriter kSjisTripWriter = {begin, prepare<OutputFormat::sjis>, writeTrips};
const TripWriter kUtf8TripWriter = {begin, prepare<OutputFormat::utf8>, writeTrips};
