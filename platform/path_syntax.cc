/*
 * Examines and builds paths character by character, with the syntax passed in at run time, so one
 * build handles both kinds. joinPath relies on lastPathPart to tell whether a folder already ends
 * at a separator or a drive, so the two agree on what separates parts. The templates are defined
 * here, and the instantiations at the end make them available to other sources for char and
 * wchar_t.
 */
#include "platform/path_syntax.h"

#include <cstring>
#include <string>

namespace {

template <typename Char>
bool isSeparator(Char character, PathSyntax syntax) {
  return character == '/' || (syntax == PathSyntax::windows && character == '\\');
}

// "D:" in front of a Windows path: relative to that drive's current folder.
template <typename Char>
bool hasDrive(const Char* path, PathSyntax syntax) {
  const Char letter = path[0];
  // The second character is read only once the first proved to be a letter, so an empty path is
  // not read past its zero.
  return syntax == PathSyntax::windows &&
         ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path[1] == ':';
}

}  // namespace

template <typename Char>
const Char* lastPathPart(const Char* path, PathSyntax syntax) {
  // "D:c.csv" starts at "c.csv" on Windows; on POSIX it stays whole.
  const Char* part = hasDrive(path, syntax) ? path + 2 : path;
  for (const Char* at = part; *at != '\0'; ++at) {
    if (isSeparator(*at, syntax)) part = at + 1;
  }
  return part;
}

template <typename Char>
bool joinPath(const Char* folder, const Char* name, PathSyntax syntax, Char* path,
              std::size_t capacity) {
  const std::size_t folderLength = std::char_traits<Char>::length(folder);
  const std::size_t nameLength = std::char_traits<Char>::length(name);
  // Also true of "" and of a bare drive, whose last parts are empty.
  const bool separated = *lastPathPart(folder, syntax) == '\0';
  const std::size_t separatorLength = separated ? 0 : 1;
  // Written before the lengths are tested, so `capacity` must be at least 1, and `folder` may not
  // share memory with `path`.
  path[0] = '\0';
  // Each test keeps the next subtraction from wrapping below zero. With capacity 16 and an
  // 11-character name, a folder of 3 leaves 2, enough for separator and zero; a folder of 4 leaves
  // 1 and is refused.
  if (folderLength >= capacity || nameLength >= capacity - folderLength ||
      separatorLength >= capacity - folderLength - nameLength) {
    return false;
  }
  std::char_traits<Char>::copy(path, folder, folderLength);
  if (!separated) path[folderLength] = syntax == PathSyntax::windows ? '\\' : '/';
  // The extra character is the name's own zero, which ends the result.
  std::char_traits<Char>::copy(path + folderLength + separatorLength, name, nameLength + 1);
  return true;
}

template <typename Char>
std::size_t storedNameLength(const Char* name, PathSyntax syntax) {
  const bool windows = syntax == PathSyntax::windows;
  std::size_t length = 0;
  while (name[length] != '\0' && !(windows && name[length] == ':')) ++length;
  // The stream is cut off before the trailing characters are trimmed, and a name of dots alone
  // shrinks to length 0.
  if (!windows) return length;
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
  return length;
}

template bool joinPath(const char*, const char*, PathSyntax, char*, std::size_t);
template bool joinPath(const wchar_t*, const wchar_t*, PathSyntax, wchar_t*, std::size_t);
template const char* lastPathPart(const char*, PathSyntax);
template const wchar_t* lastPathPart(const wchar_t*, PathSyntax);
template std::size_t storedNameLength(const char*, PathSyntax);
template std::size_t storedNameLength(const wchar_t*, PathSyntax);
