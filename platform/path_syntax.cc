#include "platform/path_syntax.h"

#include <cstring>

namespace {

bool isSeparator(char byte, const PathSyntax& syntax) {
  return byte == '/' || (syntax.windows && byte == '\\');
}

// The length of the character at `at`: two bytes for a lead byte with a
// second byte after it, else one.
std::size_t characterLength(const char* at, const PathSyntax& syntax) {
  if (syntax.isLeadByte != nullptr && syntax.isLeadByte(static_cast<unsigned char>(*at)) &&
      at[1] != '\0') {
    return 2;
  }
  return 1;
}

// "D:" in front of a Windows path: relative to that drive's current folder.
bool hasDrive(const char* path, const PathSyntax& syntax) {
  const char letter = path[0];
  return syntax.windows && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
         path[1] == ':';
}

}  // namespace

bool isCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

const char* lastPathPart(const char* path, const PathSyntax& syntax) {
  const char* part = hasDrive(path, syntax) ? path + 2 : path;
  for (const char* at = part; *at != '\0'; at += characterLength(at, syntax)) {
    if (isSeparator(*at, syntax)) part = at + 1;
  }
  return part;
}

bool joinPath(const char* folder, const char* name, const PathSyntax& syntax, char* path,
              std::size_t capacity) {
  const std::size_t folderLength = std::strlen(folder);
  const std::size_t nameLength = std::strlen(name);
  // Also true of "" and of a bare drive, whose last parts are empty.
  const bool separated = *lastPathPart(folder, syntax) == '\0';
  const std::size_t separatorLength = separated ? 0 : 1;
  path[0] = '\0';
  if (folderLength >= capacity || nameLength >= capacity - folderLength ||
      separatorLength >= capacity - folderLength - nameLength) {
    return false;
  }
  std::memcpy(path, folder, folderLength);
  if (!separated) path[folderLength] = syntax.windows ? '\\' : '/';
  std::memcpy(path + folderLength + separatorLength, name, nameLength + 1);
  return true;
}

std::size_t storedNameLength(const char* name, const PathSyntax& syntax) {
  std::size_t length = 0;
  while (name[length] != '\0' && !(syntax.windows && name[length] == ':')) {
    length += characterLength(name + length, syntax);
  }
  if (!syntax.windows) return length;
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
  return length;
}
