// The CSV file's lines: the header and one row per trip, in the format the
// output was started with (output_format.h). Keys are resolved through the
// three reference lists, whose names are prepared in the file's format
// once, when the lists are loaded.

#ifndef TAVIK2CSV_CSVEXPORT_TRIP_ROW_H_
#define TAVIK2CSV_CSVEXPORT_TRIP_ROW_H_

#include <cstddef>
#include <cstdint>

#include "csvexport/csv_output.h"
#include "records/lookup_list.h"
#include "records/trip_record.h"

// The longest row: every text at full length, the separators, four numbers
// and the line end.
constexpr std::size_t kRowCapacity =
    3 * fieldCapacity(kNameCapacity - 1) + fieldCapacity(kDateCapacity - 1) +
    3 * fieldCapacity(kTripTextCapacity - 1) + 1 + 9 * 2 + 4 * kDecimalCapacity + 2;
static_assert(kRowCapacity <= kCsvLineCapacity, "a row must fit one line of the output");

// One list's names as they go into the file: what follows the column's
// separator. They lie one after the other, so that only the memory they
// fill is touched.
constexpr std::size_t kPreparedNameCapacity = fieldCapacity(kNameCapacity - 1);
struct PreparedNames {
  std::uint32_t starts[kLookupSlots];
  std::uint16_t lengths[kLookupSlots];
  char bytes[kLookupSlots * kPreparedNameCapacity];
};

// One list, as loaded, and its names in the file's format.
struct NameColumn {
  const LookupList* list;
  PreparedNames prepared;
};

// The three reference lists, in the order the run loads them.
struct ReferenceLists {
  NameColumn means;
  NameColumn payments;
  NameColumn categories;
};

// Prepares the names of `column`'s list for `format`.
void prepareNames(NameColumn* column, OutputFormat format);

// Appends the header line (after the byte-order mark in UTF-8).
void appendCsvHeader(CsvOutput* output);

// Appends the row of `record`, as viewTripRecord leaves it, keys resolved
// through `lists` (prepared for the output's format), line end included.
// Returns false, appending nothing, when a text of `record` is longer than
// its field's capacity.
bool appendTripRow(CsvOutput* output, const TripRecord& record, const ReferenceLists& lists);

#endif  // TAVIK2CSV_CSVEXPORT_TRIP_ROW_H_
