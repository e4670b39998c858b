// Paths as bytes. On POSIX a path is any bytes and "/" separates its parts.
// On Windows it is text in the ANSI code page, where "\" and "/" both
// separate, "D:" alone is a drive's current folder, and a double-byte
// character's second byte may be 0x5C, the byte of "\" (表, ソ, 能 in code
// page 932). So the bytes of a Windows path are read character by
// character, with the code page's lead bytes, never one by one.
//
// These functions only look at the text; nothing here touches a file.

#ifndef TAVIK2CSV_PLATFORM_PATH_SYNTAX_H_
#define TAVIK2CSV_PLATFORM_PATH_SYNTAX_H_

#include <cstddef>

struct PathSyntax {
  bool windows;
  // Whether a byte begins a double-byte character; null on POSIX.
  bool (*isLeadByte)(unsigned char byte);
};

// Lead bytes of code page 932: 0x81-0x9F and 0xE0-0xFC.
bool isCp932LeadByte(unsigned char byte);

constexpr PathSyntax kPosixPaths = {false, nullptr};
constexpr PathSyntax kWindowsCp932Paths = {true, isCp932LeadByte};

// Writes `folder`, a separator where one is needed, and `name` into
// `path` of `capacity` bytes, zero byte included. An empty folder is the
// current one: `name` alone. No separator follows one that ends the
// folder, nor a bare Windows drive ("D:"). Returns false, with `path`
// empty, when the result does not fit.
bool joinPath(const char* folder, const char* name, const PathSyntax& syntax, char* path,
              std::size_t capacity);

// The last part of `path`: what follows its last separator (and, on
// Windows, a drive "D:"). Empty when `path` ends with a separator.
const char* lastPathPart(const char* path, const PathSyntax& syntax);

// The length of `name`, a last path part, as Windows stores the file it
// names: up to a ":" (what follows names a stream of that file), without
// trailing dots and blanks. On POSIX, its whole length.
std::size_t storedNameLength(const char* name, const PathSyntax& syntax);

#endif  // TAVIK2CSV_PLATFORM_PATH_SYNTAX_H_
