#include "csvexport/output_guard.h"

#include "platform/files.h"
#include "text/ascii_case.h"

namespace {

bool isNamedLikeDatabase(const NativeChar* name) {
  const std::size_t length = storedNameLength(name, kNativePaths);
  for (const char* database : kDatabaseFiles) {
    if (equalsIgnoringAsciiCase(name, length, database)) return true;
  }
  return false;
}

}  // namespace

bool outputMayReplaceDatabase(const OutputPlace& place,
                              const NativeChar* const (&databasePaths)[kDatabaseCount]) {
  if (place.name[0] == 0 || isNamedLikeDatabase(place.name)) return true;
  // Nothing there yet, or a device or pipe: no database.
  if (place.kind == OutputKind::fresh || place.kind == OutputKind::stream) return false;
  if (place.kind == OutputKind::unusable) return true;
  for (const NativeChar* databasePath : databasePaths) {
    FileIdentity database;
    const FileLookup lookup =
        databasePath == nullptr ? FileLookup::unknown : identifyFile(databasePath, &database);
    // A database that is not there cannot be written over; one the system
    // says nothing about might be this very file.
    if (lookup == FileLookup::unknown) return true;
    if (lookup == FileLookup::found && sameFile(place.identity, database)) return true;
  }
  return false;
}
