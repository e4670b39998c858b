#include "csvexport/database_folder.h"

#include <string>

#include "records/database_names.h"

namespace {

// How deep below the folder given the databases are looked for: the user
// folder's Backup is one level down, from the Palm folder two.
constexpr int kDeepest = 2;

struct Search {
  DatabaseFolder* found;
  // The folder being listed at each depth, 0 the one given.
  NativeChar paths[kDeepest + 1][kPathCapacity];
  int depth;
  bool holdsDatabase;
};

bool lessThan(const NativeChar* first, const NativeChar* second) {
  return std::char_traits<NativeChar>::compare(first, second, nativeLength(first) + 1) < 0;
}

void copyPath(const NativeChar* path, NativeChar* destination) {
  std::char_traits<NativeChar>::copy(destination, path, nativeLength(path) + 1);
}

// Counts `path` as a subfolder with databases, keeping the first two.
void addCandidate(DatabaseFolder* found, const NativeChar* path) {
  ++found->count;
  if (found->count == 1 || lessThan(path, found->first)) {
    if (found->count > 1) copyPath(found->first, found->second);
    copyPath(path, found->first);
  } else if (found->count == 2 || lessThan(path, found->second)) {
    copyPath(path, found->second);
  }
}

bool noteDatabase(void* context, const NativeChar* name, bool) {
  Search* const search = static_cast<Search*>(context);
  if (!isDatabaseName(name)) return true;
  search->holdsDatabase = true;
  return false;
}

bool holdsDatabase(Search* search, const NativeChar* folder) {
  search->holdsDatabase = false;
  return listFolder(folder, noteDatabase, search) && search->holdsDatabase;
}

bool visitSubfolder(void* context, const NativeChar* name, bool isFolder) {
  Search* const search = static_cast<Search*>(context);
  if (!isFolder) return true;
  NativeChar* const path = search->paths[search->depth + 1];
  if (!joinPath(search->paths[search->depth], name, kNativePaths, path, kPathCapacity)) {
    return true;
  }
  if (holdsDatabase(search, path)) addCandidate(search->found, path);
  if (search->depth + 1 < kDeepest) {
    ++search->depth;
    listFolder(path, visitSubfolder, search);
    --search->depth;
  }
  return true;
}

}  // namespace

void findDatabaseFolder(const NativeChar* folder, DatabaseFolder* found) {
  // One search at a time; the program has one thread.
  static Search search;
  search.found = found;
  search.depth = 0;
  found->kind = DatabaseFolderKind::given;
  found->count = 0;
  found->first[0] = 0;
  found->second[0] = 0;
  const std::size_t length = nativeLength(folder);
  if (length >= kPathCapacity) return;
  copyPath(folder, search.paths[0]);
  if (holdsDatabase(&search, folder) || !listFolder(folder, visitSubfolder, &search)) return;
  found->kind = found->count == 0   ? DatabaseFolderKind::none
                : found->count == 1 ? DatabaseFolderKind::subfolder
                                    : DatabaseFolderKind::several;
}
