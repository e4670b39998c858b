// The Excel workbook's writer (trip_writer.h), in builds that have its
// library: the library writes the whole workbook into a scratch file,
// which is then copied into the output through its buffer and its writes.

#ifndef TAVIK2CSV_CSVEXPORT_WORKBOOK_TRIPS_H_
#define TAVIK2CSV_CSVEXPORT_WORKBOOK_TRIPS_H_

#include "csvexport/trip_writer.h"

extern const TripWriter kWorkbookTripWriter;

#endif  // TAVIK2CSV_CSVEXPORT_WORKBOOK_TRIPS_H_
