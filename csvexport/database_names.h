// The four databases, in the order the run loads them, by their fixed
// names.

#ifndef TAVIK2CSV_CSVEXPORT_DATABASE_NAMES_H_
#define TAVIK2CSV_CSVEXPORT_DATABASE_NAMES_H_

enum DatabaseIndex { kMeans, kPayment, kCategory, kTrip, kDatabaseCount };

constexpr const char* kDatabaseFiles[kDatabaseCount] = {"TavikWay.PDB", "TavikPay.PDB",
                                                        "TavikCat.PDB", "TavikDB.PDB"};

#endif  // TAVIK2CSV_CSVEXPORT_DATABASE_NAMES_H_
