// The CSV formats' writers (trip_writer.h): the header line, then each
// trip's row (trip_row.h), its keys resolved through the lists' names as
// prepared once in the file's format.

#ifndef TAVIK2CSV_CSVEXPORT_CSV_TRIPS_H_
#define TAVIK2CSV_CSVEXPORT_CSV_TRIPS_H_

#include "csvexport/trip_writer.h"

extern const TripWriter kSjisTripWriter;
extern const TripWriter kUtf8TripWriter;

#endif  // TAVIK2CSV_CSVEXPORT_CSV_TRIPS_H_
