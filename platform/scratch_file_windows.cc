// The scratch file on Windows. The workbook library, built with mingw,
// opens its zip and its own temporary files with the C runtime's ANSI
// calls, so every path it gets must be text of the ANSI code page: the
// user's temporary folder as it is when it is, else its short (8.3) name,
// and a file name of ASCII alone.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/scratch_file.h"

namespace {

// `wide` in the ANSI code page, when every character of it is one there.
bool ansiFromWide(const wchar_t* wide, char* out, int capacity) {
  BOOL lost = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, out, capacity, nullptr, &lost);
  return length > 0 && !lost;
}

// The temporary folder, without its last backslash, in the ANSI code page.
bool ansiTemporaryFolder(wchar_t* wide, std::size_t wideCapacity, char* out, int capacity) {
  const DWORD length = GetTempPathW(static_cast<DWORD>(wideCapacity), wide);
  if (length == 0 || length >= wideCapacity) return false;
  if (!ansiFromWide(wide, out, capacity)) {
    wchar_t shortName[MAX_PATH];
    const DWORD shortLength = GetShortPathNameW(wide, shortName, MAX_PATH);
    if (shortLength == 0 || shortLength >= MAX_PATH || !ansiFromWide(shortName, out, capacity)) {
      return false;
    }
  }
  const std::size_t end = std::strlen(out);
  if (end > 0 && out[end - 1] == '\\') out[end - 1] = '\0';
  return true;
}

}  // namespace

bool openScratchFile(ScratchFile* file) {
  file->handle = nullptr;
  wchar_t folder[MAX_PATH];
  if (!ansiTemporaryFolder(folder, MAX_PATH, file->folder, sizeof file->folder)) return false;
  // A name no other file has: created here, then left for the library to
  // write again from its start.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const unsigned long process = GetCurrentProcessId();
    std::snprintf(file->name, sizeof file->name, "%s\\tavik2csv-%lu-%u.xlsx.tmp", file->folder,
                  process, attempt);
    const int wrote = std::swprintf(file->path, sizeof file->path / sizeof file->path[0],
                                    L"%lstavik2csv-%lu-%u.xlsx.tmp", folder, process, attempt);
    if (wrote <= 0) return false;
    HANDLE created = CreateFileW(file->path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      CloseHandle(created);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool readScratchFile(ScratchFile* file, long long offset, char* bytes, std::size_t capacity,
                     std::size_t* length) {
  if (file->handle == nullptr) {
    // From now on the system removes the file when the program ends, in
    // whatever way.
    HANDLE opened =
        CreateFileW(file->path, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    file->handle = opened;
  }
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = capacity > 0x10000000 ? 0x10000000 : static_cast<DWORD>(capacity);
  if (!ReadFile(file->handle, bytes, want, &got, &at)) {
    if (GetLastError() != ERROR_HANDLE_EOF) return false;
    got = 0;
  }
  *length = got;
  return true;
}

void closeScratchFile(ScratchFile* file) {
  if (file->handle != nullptr) {
    CloseHandle(file->handle);
    file->handle = nullptr;
  } else {
    DeleteFileW(file->path);
  }
}
