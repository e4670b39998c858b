// Files on Windows: a path is UTF-16 and every call is the wide one.

#include <io.h>
#include <share.h>
#include <windows.h>

#include <cwchar>

#include "platform/files.h"

namespace {

// A handle for the file's information alone, whoever holds it open: no
// access asked for, and backup semantics admit a folder too.
HANDLE openForInformation(const wchar_t* path) {
  return CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Whether `path` is a device that opens only with an access asked for,
// as the console CON does. Opening an existing file this way changes
// nothing in it.
bool isAccessOnlyDevice(const wchar_t* path) {
  const HANDLE device =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  const bool isDevice = GetFileType(device) != FILE_TYPE_DISK;
  CloseHandle(device);
  return isDevice;
}

// Whether `handle` is a regular file on a disk, and then its information
// and version.
bool describeRegularFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information,
                         FileVersion* version) {
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, information) == 0 ||
      (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  version->size = (std::uint64_t{information->nFileSizeHigh} << 32) | information->nFileSizeLow;
  version->modifiedSeconds = information->ftLastWriteTime.dwHighDateTime;
  version->modifiedFraction = information->ftLastWriteTime.dwLowDateTime;
  // The change time, which a program cannot set back as it can the last
  // write time, where the file system keeps one.
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0) {
    version->changedSeconds = basic.ChangeTime.HighPart;
    version->changedFraction = basic.ChangeTime.LowPart;
  } else {
    version->changedSeconds = 0;
    version->changedFraction = 0;
  }
  return true;
}

}  // namespace

// Shared for reading alone: a writer's open handle refuses the open, and
// no one can start writing while the run reads. The sharing is asked of
// the system itself, so a program that shares writing (a sync tool still
// copying) is refused too.
std::FILE* openNativeFile(const wchar_t* path) { return _wfsopen(path, L"rb", _SH_DENYWR); }

bool regularFileVersion(std::FILE* file, FileVersion* version) {
  // The C runtime hands out a stream's handle as an integer.
  const HANDLE handle = reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(_fileno(file)));
  BY_HANDLE_FILE_INFORMATION information;
  return handle != INVALID_HANDLE_VALUE && describeRegularFile(handle, &information, version);
}

bool regularFileAt(const wchar_t* path, FileIdentity* identity, FileVersion* version) {
  const HANDLE file = openForInformation(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool regular = describeRegularFile(file, &information, version);
  CloseHandle(file);
  if (!regular) return false;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return true;
}

PathKind pathKind(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return isMissing(GetLastError()) ? PathKind::missing : PathKind::unknown;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::folder;
  // NUL, CON and their kind answer with attributes too; only a file on a
  // disk is a regular file.
  const HANDLE file = openForInformation(path);
  if (file == INVALID_HANDLE_VALUE) return PathKind::unknown;
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  return type == FILE_TYPE_DISK ? PathKind::regularFile : PathKind::other;
}

FileLookup identifyFile(const wchar_t* path, FileIdentity* identity) {
  const HANDLE file = openForInformation(path);
  if (file == INVALID_HANDLE_VALUE) {
    if (isMissing(GetLastError())) return FileLookup::missing;
    return isAccessOnlyDevice(path) ? FileLookup::device : FileLookup::unknown;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return FileLookup::device;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return FileLookup::unknown;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return FileLookup::found;
}

bool identifyStream(std::FILE* stream, FileIdentity* identity) {
  // The C runtime hands out a stream's handle as an integer.
  const HANDLE file = reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(_fileno(stream)));
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &information) == 0) {
    return false;
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return true;
}

bool writtenFileName(const wchar_t* path, wchar_t* name, std::size_t capacity) {
  // One path at a time; the program has one thread.
  static wchar_t fullPath[kPathCapacity];
  const HANDLE file = openForInformation(path);
  DWORD length = 0;
  const bool device =
      file != INVALID_HANDLE_VALUE ? GetFileType(file) != FILE_TYPE_DISK : isAccessOnlyDevice(path);
  if (device) {
    // A device (NUL, CON) has no file name: it is named as given.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    const wchar_t* last = lastPathPart(path, PathSyntax::windows);
    return copyNativeText(last, std::wcslen(last), name, capacity);
  }
  if (file != INVALID_HANDLE_VALUE) {
    // An existing file: the name it is stored under, at the end of whatever
    // links lead to it, in its own letter case and never a short 8.3 name.
    length = GetFinalPathNameByHandleW(file, fullPath, kPathCapacity, 0);
    CloseHandle(file);
  } else {
    // A new one: the name Windows will store, without "\.", trailing dots
    // and blanks, which the full path drops as the file's creation does.
    length = GetFullPathNameW(path, kPathCapacity, fullPath, nullptr);
  }
  if (length == 0 || length >= kPathCapacity) return false;
  const wchar_t* last = lastPathPart(fullPath, PathSyntax::windows);
  return copyNativeText(last, std::wcslen(last), name, capacity);
}

bool findNameIgnoringCase(const wchar_t*, const wchar_t*, wchar_t*, std::size_t) { return false; }

// Windows refuses a write only to a program that shares the file so; the
// version check is what tells a change here.
bool noWriterHoldsFile(std::FILE*) { return true; }

void pauseBriefly() { Sleep(1); }

bool listFolder(const wchar_t* folder, bool (*visit)(void*, const wchar_t*, bool), void* context) {
  // One listing at a time; the program has one thread.
  static wchar_t pattern[kPathCapacity];
  static const wchar_t kAll[] = L"*";
  if (!joinPath(folder, kAll, PathSyntax::windows, pattern, kPathCapacity)) return false;
  WIN32_FIND_DATAW entry;
  const HANDLE entries =
      FindFirstFileExW(pattern, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (entries == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const wchar_t* const name = entry.cFileName;
    if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) continue;
    if (!visit(context, name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) break;
  } while (FindNextFileW(entries, &entry) != 0);
  FindClose(entries);
  return true;
}

bool fullPathOf(const wchar_t* path, wchar_t* full, std::size_t capacity) {
  const wchar_t* const given = path[0] == L'\0' ? L"." : path;
  const DWORD length = GetFullPathNameW(given, static_cast<DWORD>(capacity), full, nullptr);
  if (length > 0 && length < capacity) return true;
  return copyNativeText(path, std::wcslen(path), full, capacity);
}
