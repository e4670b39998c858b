// The four databases, in the order the run loads them, by their fixed
// names.

#ifndef TAVIK2CSV_RECORDS_DATABASE_NAMES_H_
#define TAVIK2CSV_RECORDS_DATABASE_NAMES_H_

#include "platform/native_text.h"

enum DatabaseIndex { kMeans, kPayment, kCategory, kTrip, kDatabaseCount };

constexpr const char* kDatabaseFiles[kDatabaseCount] = {"TavikWay.PDB", "TavikPay.PDB",
                                                        "TavikCat.PDB", "TavikDB.PDB"};

// Whether `name` is one of the four databases' names, in any letter case
// of A-Z.
bool isDatabaseName(const NativeChar* name);

#endif  // TAVIK2CSV_RECORDS_DATABASE_NAMES_H_
