#include "palmdb/lookup_list.h"

namespace {

constexpr std::size_t kReferenceRecordCapacity = 4 + 4 + kNameCapacity;

DatabaseStatus readReferenceRecord(const DatabaseFile& database, std::int32_t offset,
                                   std::int32_t* key, char* name) {
  unsigned char bytes[kReferenceRecordCapacity];
  RecordReader reader;
  DatabaseStatus status = loadRecord(database, offset, bytes, sizeof bytes, &reader);
  std::int32_t unused = 0;
  if (status == DatabaseStatus::ok) status = readNumber(&reader, &unused);
  if (status == DatabaseStatus::ok) status = readNumber(&reader, key);
  if (status == DatabaseStatus::ok) status = readText(&reader, name, kNameCapacity);
  return status;
}

DatabaseStatus readLookupList(const DatabaseFile& database, LookupList* list) {
  RecordOffsetList offsets;
  DatabaseStatus status = readRecordOffsets(database, kLookupRecordCapacity, &offsets);
  if (status != DatabaseStatus::ok) return status;
  for (int i = 0; i < offsets.count; ++i) {
    status = readReferenceRecord(database, offsets.offsets[i], &list->keys[i], list->names[i]);
    if (status != DatabaseStatus::ok) return status;
  }
  list->keys[offsets.count] = 0;
  return DatabaseStatus::ok;
}

}  // namespace

DatabaseStatus loadLookupList(const char* path, LookupList* list) {
  list->keys[0] = 0;
  DatabaseFile database;
  if (!openDatabaseFile(path, &database)) return DatabaseStatus::cannotOpen;
  const DatabaseStatus status = readLookupList(database, list);
  closeDatabaseFile(&database);
  if (status != DatabaseStatus::ok) list->keys[0] = 0;
  return status;
}

const char* lookupName(const LookupList& list, std::int32_t key) {
  for (int i = 0; i < kLookupSlots; ++i) {
    if (list.keys[i] == 0) return nullptr;
    if (list.keys[i] == key) return list.names[i];
  }
  return nullptr;
}
