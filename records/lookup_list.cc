/*
 * Loads a database's keys and names into slots and finds a key's slot through a hash index with
 * linear probing. Loading reads the records in order, ends the keys with a zero and then builds
 * the index, whose probe path lookupSlot repeats. After changing keys, call indexLookupList again
 * before any lookup. A load that fails leaves an empty list.
 */
#include "records/lookup_list.h"

#include <cstring>

namespace {

// Gives 0 to 255: key 1 falls in bucket 158 and key 2 in bucket 60.
unsigned bucketOf(std::int32_t key) {
  // Fibonacci hashing: the top bits of the product spread nearby keys.
  return (static_cast<std::uint32_t>(key) * 2654435769u) >> 24;
}

// The mask wraps the last bucket to 0, which works only while kLookupIndexSize is a power of two.
unsigned nextBucket(unsigned bucket) { return (bucket + 1) & (kLookupIndexSize - 1); }

constexpr std::size_t kReferenceRecordCapacity = 4 + 4 + kNameCapacity;

DatabaseStatus readReferenceRecord(DatabaseFile* database, std::int32_t offset, std::int32_t* key,
                                   char* name) {
  RecordReader reader;
  DatabaseStatus status = loadRecord(database, offset, kReferenceRecordCapacity, &reader);
  std::int32_t unused = 0;
  // Empty from the start, so the copy below has something valid to take when reading stops before
  // the text.
  TextView text = {"", 0};
  // Read only to move the reader on to the key.
  if (status == DatabaseStatus::ok) status = readNumber(&reader, &unused);
  if (status == DatabaseStatus::ok) status = readNumber(&reader, key);
  if (status == DatabaseStatus::ok) status = readText(&reader, kNameCapacity, &text);
  std::memcpy(name, text.bytes, text.length);
  name[text.length] = '\0';
  return status;
}

DatabaseStatus readEntries(DatabaseFile* database, LookupList* list) {
  RecordOffsetList offsets;
  DatabaseStatus status = readRecordOffsets(database, kLookupRecordCapacity, &offsets);
  if (status != DatabaseStatus::ok) return status;
  for (int i = 0; i < offsets.count; ++i) {
    status = readReferenceRecord(database, offsets.offsets[i], &list->keys[i], list->names[i]);
    if (status != DatabaseStatus::ok) return status;
  }
  // Zero marks the end, so `keys` needs one element beyond the records read.
  list->keys[offsets.count] = 0;
  indexLookupList(list);
  return DatabaseStatus::ok;
}

void emptyList(LookupList* list) {
  list->keys[0] = 0;
  indexLookupList(list);
}

}  // namespace

DatabaseStatus loadLookupList(const DatabaseAccess& access, const NativeChar* path,
                              DatabaseFile* database, LookupList* list) {
  emptyList(list);
  if (!access.open(access.context, path, database)) return DatabaseStatus::cannotOpen;
  DatabaseStatus status = readEntries(database, list);
  // Asked after the last record, so that the answer covers the whole read.
  if (status == DatabaseStatus::ok && !access.unchanged(access.context, database)) {
    status = DatabaseStatus::unreadable;
  }
  // A failure midway leaves some slots filled, with no zero after them.
  if (status != DatabaseStatus::ok) emptyList(list);
  closeDatabaseFile(database);
  return status;
}

void indexLookupList(LookupList* list) {
  // Zero means a free bucket, which is why buckets hold the slot plus one.
  std::memset(list->index, 0, sizeof list->index);
  for (int slot = 0; slot < kLookupSlots && list->keys[slot] != 0; ++slot) {
    unsigned bucket = bucketOf(list->keys[slot]);
    while (list->index[bucket] != 0 && list->keys[list->index[bucket] - 1] != list->keys[slot]) {
      bucket = nextBucket(bucket);
    }
    // An earlier slot with the same key keeps its bucket: the first wins.
    if (list->index[bucket] == 0) list->index[bucket] = static_cast<std::uint8_t>(slot + 1);
  }
}

int lookupSlot(const LookupList& list, std::int32_t key) {
  // A free bucket ends the search, so the index must keep at least one or a missing key would be
  // sought forever. Key 0 is never indexed and gives -1.
  for (unsigned bucket = bucketOf(key); list.index[bucket] != 0; bucket = nextBucket(bucket)) {
    const int slot = list.index[bucket] - 1;
    if (list.keys[slot] == key) return slot;
  }
  return -1;
}
