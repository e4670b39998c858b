// Files on Windows: a path is text in the ANSI code page, converted to
// UTF-16 for every call, so that "\\?\" paths of up to 32,767 characters
// work too.

#include <sys/stat.h>
#include <windows.h>

#include <cstring>

#include "platform/files.h"

namespace {

bool copyText(const char* text, std::size_t length, char* destination, std::size_t capacity) {
  if (length >= capacity) return false;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
  return true;
}

bool isAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

constexpr int kWideCapacity = 32768;
// One path at a time is converted; the program has one thread.
wchar_t widePath[kWideCapacity];

// `path` in UTF-16, or nullptr when it is not text in the ANSI code page.
const wchar_t* widen(const char* path) {
  const int length =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, widePath, kWideCapacity);
  return length > 0 ? widePath : nullptr;
}

}  // namespace

const PathSyntax kNativePaths = {true, isAnsiLeadByte};

std::FILE* openNativeFile(const char* path, bool forWriting) {
  const wchar_t* wide = widen(path);
  if (wide == nullptr) return nullptr;
  return _wfopen(wide, forWriting ? L"wb" : L"rb");
}

bool isRegularFile(const char* path) {
  const wchar_t* wide = widen(path);
  if (wide == nullptr) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileLookup identifyFile(const char* path, FileIdentity* identity) {
  const wchar_t* wide = widen(path);
  if (wide == nullptr) return FileLookup::unknown;
  // No access asked for: the file's information alone, whoever holds it
  // open. Backup semantics admit a folder too.
  const HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileLookup::missing
                                                                          : FileLookup::unknown;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return FileLookup::unknown;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return FileLookup::found;
}

bool writtenFileName(const char* path, char* name, std::size_t capacity) {
  const wchar_t* wide = widen(path);
  if (wide == nullptr) return false;
  const HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const char* last = lastPathPart(path, kNativePaths);
    return copyText(last, std::strlen(last), name, capacity);
  }
  // An existing file: the name it is stored under, at the end of whatever
  // links lead to it, in its own letter case and never a short 8.3 name.
  static wchar_t finalPath[kWideCapacity];
  const DWORD length = GetFinalPathNameByHandleW(file, finalPath, kWideCapacity, 0);
  CloseHandle(file);
  if (length == 0 || length >= kWideCapacity) return false;
  const wchar_t* last = finalPath;
  for (const wchar_t* at = finalPath; *at != L'\0'; ++at) {
    if (*at == L'\\' || *at == L'/') last = at + 1;
  }
  // Characters outside the code page become "?", never a look-alike letter.
  const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, last, -1, name,
                                          static_cast<int>(capacity), nullptr, nullptr);
  return written > 0;
}

bool findNameIgnoringCase(const char*, const char*, char*, std::size_t) { return false; }

bool regularFileSize(std::FILE* file, std::uint64_t* size) {
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG ||
      status.st_size < 0) {
    return false;
  }
  *size = static_cast<std::uint64_t>(status.st_size);
  return true;
}
