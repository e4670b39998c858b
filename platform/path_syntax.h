// Paths as text. On POSIX a path is any bytes and "/" separates its parts.
// On Windows it is UTF-16, where "\" and "/" both separate and "D:" alone
// is a drive's current folder. Each function takes either kind of
// character, so that both syntaxes are tested on every system; a path's
// bytes on POSIX need no care for double-byte characters, since no byte of
// a Shift_JIS or UTF-8 character other than "/" itself is 0x2F.
//
// These functions only look at the text; nothing here touches a file.

#ifndef TAVIK2CSV_PLATFORM_PATH_SYNTAX_H_
#define TAVIK2CSV_PLATFORM_PATH_SYNTAX_H_

#include <cstddef>

enum class PathSyntax { posix, windows };

// Writes `folder`, a separator where one is needed, and `name` into
// `path` of `capacity` characters, zero included. An empty folder is the
// current one: `name` alone. No separator follows one that ends the
// folder, nor a bare Windows drive ("D:"). Returns false, with `path`
// empty, when the result does not fit.
template <typename Char>
bool joinPath(const Char* folder, const Char* name, PathSyntax syntax, Char* path,
              std::size_t capacity);

// The last part of `path`: what follows its last separator (and, on
// Windows, a drive "D:"). Empty when `path` ends with a separator.
template <typename Char>
const Char* lastPathPart(const Char* path, PathSyntax syntax);

// The length of `name`, a last path part, as Windows stores the file it
// names: up to a ":" (what follows names a stream of that file), without
// trailing dots and blanks. On POSIX, its whole length.
template <typename Char>
std::size_t storedNameLength(const Char* name, PathSyntax syntax);

#endif  // TAVIK2CSV_PLATFORM_PATH_SYNTAX_H_
