// Files named by native paths (platform/native_text.h), read exactly as
// the system's own calls will read them, so that a check on a path and the
// open after it always concern the same file. One source per system:
// files_posix.cc (also the web page's in-memory files) and
// files_windows.cc, whose every call is the wide one, which also admits
// "\\?\" paths of up to 32,767 characters.

#ifndef TAVIK2CSV_PLATFORM_FILES_H_
#define TAVIK2CSV_PLATFORM_FILES_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/native_text.h"
#include "platform/path_syntax.h"

#ifdef _WIN32
// 32,767 UTF-16 units and the zero.
constexpr std::size_t kPathCapacity = 32768;
constexpr PathSyntax kNativePaths = PathSyntax::windows;
#else
constexpr std::size_t kPathCapacity = PATH_MAX;
constexpr PathSyntax kNativePaths = PathSyntax::posix;
#endif

// fopen(path, "rb"): for reading, without translation. On Windows the
// file is shared for reading alone: a file another program holds open for
// writing does not open, and no program can open it for writing while it
// is open. The CSV file is written through output_file.h.
std::FILE* openNativeFile(const NativeChar* path);

// What changes whenever a file's bytes do: its size, the time of its last
// change of content and, where the system keeps one, of its last change
// of any kind (POSIX's ctime, which no one can set back by hand).
struct FileVersion {
  std::uint64_t size;
  std::int64_t modifiedSeconds;
  std::int64_t modifiedFraction;
  std::int64_t changedSeconds;
  std::int64_t changedFraction;
};

// Whether `file`, as opened, is a regular file, and then its version:
// taken from the open file itself, so that both belong to exactly what was
// opened, whatever its path means by now.
bool regularFileVersion(std::FILE* file, FileVersion* version);

// Whether no program has `file`, open for reading, open for writing right
// now, where the system can tell (Linux, through a read lease taken and
// given back at once); true where it cannot. A write under way sets the
// file's times when it starts, so a version taken while one is under way
// would match the version after it: only a file no one holds open for
// writing is sure to have none under way.
bool noWriterHoldsFile(std::FILE* file);

// Waits about a millisecond.
void pauseBriefly();

// Whether two versions of one file are the same.
inline bool sameFileVersion(const FileVersion& first, const FileVersion& second) {
  return first.size == second.size && first.modifiedSeconds == second.modifiedSeconds &&
         first.modifiedFraction == second.modifiedFraction &&
         first.changedSeconds == second.changedSeconds &&
         first.changedFraction == second.changedFraction;
}

enum class PathKind {
  regularFile,
  folder,
  other,    // a device, a named pipe, a socket
  missing,  // nothing by that name, or a folder on the way missing
  unknown,  // the system cannot say (no permission, too long, a loop of links)
};

// What `path` names, after following links. Opens nothing: a named pipe
// is told without waiting for a writer.
PathKind pathKind(const NativeChar* path);

enum class FileLookup {
  found,
  missing,  // nothing by that name, or a folder on the way missing
  device,   // not a file on a disk (Windows' NUL, CON): never a database
  unknown,  // the system cannot say (no permission, too long, a loop of links)
};

// What makes a file itself, however it is named: device and inode on
// POSIX, volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t index;
};

// Whether two identities are of one file.
inline bool sameFile(const FileIdentity& first, const FileIdentity& second) {
  return first.volume == second.volume && first.index == second.index;
}

// The identity of the file at `path`, following links.
FileLookup identifyFile(const NativeChar* path, FileIdentity* identity);

// The identity of the file open as `stream`. Returns false when it has none
// that the system tells.
bool identifyStream(std::FILE* stream, FileIdentity* identity);

// The regular file now at `path`, following links: its identity and its
// version (as regularFileVersion takes it from an open file). Returns
// false when there is none, or the system cannot say.
bool regularFileAt(const NativeChar* path, FileIdentity* identity, FileVersion* version);

#ifdef _WIN32
// The last part of the path of the file that writing to `path` creates or
// replaces, copied into `name` of `capacity` characters: the name of the
// file as Windows stores it (an existing one's own name at the end of its
// links, else the last part of the full path GetFullPathNameW makes,
// without "\." or trailing dots and blanks); whether or not the file
// exists. Returns false when that cannot be told: a path longer than the
// system takes. (On POSIX, findOutputPlace in output_file.h follows the
// links itself, inside the folders it holds open.)
bool writtenFileName(const NativeChar* path, NativeChar* name, std::size_t capacity);
#endif

// The name of the one entry in `folder` ("" for the current one) whose name
// is `name` but for the letter case of A-Z, copied into `found` of
// `capacity` characters. Returns false when there is none, or more than
// one, or the folder cannot be listed. On Windows, whose file systems
// ignore letter case themselves, there is never one to find.
bool findNameIgnoringCase(const NativeChar* folder, const NativeChar* name, NativeChar* found,
                          std::size_t capacity);

// Calls `visit(context, name, isFolder)` for each entry of `folder` ("" for
// the current one) but "." and "..", in the order the system lists them,
// until `visit` returns false; `isFolder` says whether the entry is a
// folder, after following a link. Returns false when the folder cannot be
// listed.
bool listFolder(const NativeChar* folder,
                bool (*visit)(void* context, const NativeChar* name, bool isFolder), void* context);

// `path` as a full path from the root, into `full` of `capacity`
// characters, for a person to read: on POSIX the links resolved as far as
// the path exists, on Windows as GetFullPathNameW makes it. Falls back on
// `path` itself when it cannot; returns false only when even that does not
// fit.
bool fullPathOf(const NativeChar* path, NativeChar* full, std::size_t capacity);

#endif  // TAVIK2CSV_PLATFORM_FILES_H_
