#include "csvexport/output_guard.h"

#include "platform/files.h"
#include "text/ascii_case.h"

namespace {

bool isNamedLikeDatabase(const NativeChar* outputPath, bool* known) {
  static NativeChar name[kPathCapacity];
  *known = writtenFileName(outputPath, name, kPathCapacity);
  if (!*known) return false;
  const std::size_t length = storedNameLength(name, kNativePaths);
  for (const char* database : kDatabaseFiles) {
    if (equalsIgnoringAsciiCase(name, length, database)) return true;
  }
  return false;
}

bool sameIdentity(const FileIdentity& first, const FileIdentity& second) {
  return first.volume == second.volume && first.index == second.index;
}

}  // namespace

bool outputMayReplaceDatabase(const NativeChar* outputPath,
                              const NativeChar* const (&databasePaths)[kDatabaseCount]) {
  bool known = false;
  if (isNamedLikeDatabase(outputPath, &known) || !known) return true;
  FileIdentity output;
  const FileLookup outputLookup = identifyFile(outputPath, &output);
  if (outputLookup == FileLookup::missing || outputLookup == FileLookup::device) return false;
  if (outputLookup == FileLookup::unknown) return true;
  for (const NativeChar* databasePath : databasePaths) {
    FileIdentity database;
    const FileLookup lookup =
        databasePath == nullptr ? FileLookup::unknown : identifyFile(databasePath, &database);
    // A database that is not there cannot be written over; one the system
    // says nothing about might be this very file.
    if (lookup == FileLookup::unknown) return true;
    if (lookup == FileLookup::found && sameIdentity(output, database)) return true;
  }
  return false;
}
