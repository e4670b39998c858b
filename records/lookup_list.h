// Key-to-name lists loaded from the reference databases (means of
// transport, payment methods, categories).
//
// Reference record, in stored order:
//
//   number  not used
//   number  key
//   text    name, at most 99 bytes before its zero byte
//
// Slot i of a list holds record i, in record-list order; the slot after
// the last record holds key 0, the end mark. Key 0 ends the list wherever
// it stands, so a record whose key is 0 hides itself and every record
// after it, and key 0 never has a name.

#ifndef TAVIK2CSV_RECORDS_LOOKUP_LIST_H_
#define TAVIK2CSV_RECORDS_LOOKUP_LIST_H_

#include <cstddef>
#include <cstdint>

#include "palmdb/palm_database_reader.h"

constexpr int kLookupSlots = 100;
constexpr int kLookupRecordCapacity = kLookupSlots - 1;  // one slot is the end mark
constexpr std::size_t kNameCapacity = 100;
// A power of two, over twice the slots, so that searches stay short and
// always reach an empty bucket.
constexpr int kLookupIndexSize = 256;

struct LookupList {
  std::int32_t keys[kLookupSlots];
  char names[kLookupSlots][kNameCapacity];
  // Hash index over the slots before the end mark: each bucket holds 0 when
  // empty, else 1 + the first slot with a key. Built by indexLookupList.
  std::uint8_t index[kLookupIndexSize];
};

// Fills `list` from the reference database at `path`, opened in
// `database` through `access` (closed before and after). Returns ok, or
// the reason the database is refused; the list is then empty. The checks
// run in record-list order and field order, and the first that fails
// decides; a file that changed while it was read is refused as
// unreadable.
DatabaseStatus loadLookupList(const DatabaseAccess& access, const NativeChar* path,
                              DatabaseFile* database, LookupList* list);

// Builds the index of a list whose keys and names are filled in, the end
// mark included. loadLookupList does this itself.
void indexLookupList(LookupList* list);

// The first slot holding `key`, or -1 when the end mark comes first
// (always so for key 0).
int lookupSlot(const LookupList& list, std::int32_t key);

#endif  // TAVIK2CSV_RECORDS_LOOKUP_LIST_H_
