// Files named by paths of bytes, read exactly as the system's own calls
// will read them, so that a check on a path and the open after it always
// concern the same file. One source per system: files_posix.cc (also the
// web page's in-memory files) and files_windows.cc.
//
// On POSIX the bytes go to the system as they are. On Windows they are text
// in the ANSI code page (932 on Japanese Windows), as the C library's fopen
// takes them: every call here converts them with MultiByteToWideChar
// (CP_ACP) and uses the wide Win32 or C library call, which also admits
// "\\?\" paths of up to 32,767 characters.

#ifndef TAVIK2CSV_PLATFORM_FILES_H_
#define TAVIK2CSV_PLATFORM_FILES_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/path_syntax.h"

#ifdef _WIN32
// 32,767 characters of at most two bytes each, and the zero byte.
constexpr std::size_t kPathCapacity = 2 * 32767 + 1;
#else
constexpr std::size_t kPathCapacity = PATH_MAX;
#endif

// How this system reads a path's text.
extern const PathSyntax kNativePaths;

// fopen(path, "rb") or, with `forWriting`, fopen(path, "wb").
std::FILE* openNativeFile(const char* path, bool forWriting);

// Whether `file`, as opened, is a regular file, and then its size in
// `size`: taken from the open file itself, so that both belong to exactly
// what was opened.
bool regularFileSize(std::FILE* file, std::uint64_t* size);

// Whether `path` names a regular file, after following links. A named pipe
// is not one: opening it would wait for a writer.
bool isRegularFile(const char* path);

enum class FileLookup {
  found,
  missing,  // nothing by that name, or a folder on the way missing
  unknown,  // the system cannot say (no permission, too long, a loop of links)
};

// What makes a file itself, however it is named: device and inode on
// POSIX, volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t index;
};

// The identity of the file at `path`, following links.
FileLookup identifyFile(const char* path, FileIdentity* identity);

// The last part of the path of the file that writing to `path` creates or
// replaces, copied into `name` of `capacity` bytes: on POSIX the last part
// of the path that the symbolic links `path` ends in lead to, whether or
// not the file exists. Returns false when that cannot be told: a loop of
// links, or a path longer than the system takes.
bool writtenFileName(const char* path, char* name, std::size_t capacity);

// The name of the one entry in `folder` ("" for the current one) whose name
// is `name` but for the letter case of A-Z, copied into `found` of
// `capacity` bytes. Returns false when there is none, or more than one, or
// the folder cannot be listed. On Windows, whose file systems ignore letter
// case themselves, there is never one to find.
bool findNameIgnoringCase(const char* folder, const char* name, char* found, std::size_t capacity);

#endif  // TAVIK2CSV_PLATFORM_FILES_H_
