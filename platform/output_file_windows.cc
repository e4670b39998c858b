// The output file on Windows: the file found at the path resolved to its
// final path, which is what the run replaces.

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/interrupts.h"
#include "platform/output_file.h"

namespace {

constexpr int kWideCapacity = 32768;
// The longest name NTFS takes, in UTF-16 units.
constexpr std::size_t kNameMax = 255;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

// Where the last part of `path` begins: after its last separator, or after
// a drive ("D:name").
std::size_t lastPartStart(const wchar_t* path) {
  std::size_t start = 0;
  for (std::size_t at = 0; path[at] != L'\0'; ++at) {
    if (isSeparator(path[at]) || (at == 1 && path[at] == L':')) start = at + 1;
  }
  return start;
}

// 48 bits that differ from run to run: the high-resolution clock's count,
// spread.
unsigned long long randomPart() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  const unsigned long long mixed =
      static_cast<unsigned long long>(count.QuadPart) * 0x9E3779B97F4A7C15ull ^
      static_cast<unsigned long long>(GetCurrentProcessId()) << 32;
  return (mixed ^ (mixed >> 29)) & 0xFFFFFFFFFFFFull;
}

// A new temporary file's path beside `target`: the output's own name in it
// when that fits a name, so that a file left by a killed run says what it
// is, the process number and a random part, so that a leftover never
// stands in a later run's way.
bool temporaryPath(const wchar_t* target, wchar_t* out) {
  const std::size_t folder = lastPartStart(target);
  const unsigned long process = GetCurrentProcessId();
  const unsigned long long random = randomPart();
  // A name too long to fit leaves the buffer short of room: then the
  // plain form.
  wchar_t part[kNameMax + 1];
  int length = std::swprintf(part, kNameMax + 1, L".%ls.tavik2csv-%lu-%012llx.tmp", target + folder,
                             process, random);
  if (length < 0) {
    length = std::swprintf(part, kNameMax + 1, L".tavik2csv-%lu-%012llx.tmp", process, random);
  }
  if (length < 0 ||
      folder + static_cast<std::size_t>(length) >= static_cast<std::size_t>(kWideCapacity)) {
    return false;
  }
  std::wmemcpy(out, target, folder);
  std::wmemcpy(out + folder, part, static_cast<std::size_t>(length) + 1);
  return true;
}

// Why a call on the output's folder or file failed, from its error.
CreateFailure failureOf(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return CreateFailure::heldOpen;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return CreateFailure::folderNotWritable;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return CreateFailure::noSpace;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return CreateFailure::nameRefused;
    case ERROR_PATH_NOT_FOUND:
      return CreateFailure::noFolder;
    default:
      return CreateFailure::unknown;
  }
}

// Fills `place` from the file open in `file`, found at `path`.
void describe(HANDLE file, const wchar_t* path, OutputPlace* place) {
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  if (known) {
    place->identity.volume = information.dwVolumeSerialNumber;
    place->identity.index =
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // A device such as NUL, or a pipe: written straight.
    place->streamPath = path;
    place->kind = OutputKind::stream;
    return;
  }
  if (!known) return;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    place->failure = CreateFailure::folderInPlace;
    return;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    place->failure = CreateFailure::readOnly;
    return;
  }
  // The file's own path at the end of whatever links lead to it, which the
  // rename replaces.
  const DWORD length = GetFinalPathNameByHandleW(file, place->target, kWideCapacity, 0);
  if (length == 0 || length >= static_cast<DWORD>(kWideCapacity)) return;
  // Replacing needs the file free to be deleted: a file another program
  // holds open without sharing that (a spreadsheet showing it) is refused
  // now, not after the conversion.
  const HANDLE replaceable =
      CreateFileW(place->target, DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (replaceable == INVALID_HANDLE_VALUE) {
    place->failure = failureOf(GetLastError());
    return;
  }
  CloseHandle(replaceable);
  place->kind = OutputKind::regular;
}

// Renames the temporary file over the target. A handle another program
// holds on the target for a moment (another run looking at it, a virus
// scanner) makes the replacement fail with a sharing violation, or with
// access denied while a replaced file's deletion is pending: tried again
// for a little while, so that two runs on one output never fail for each
// other. A program that keeps the file open (Excel showing it) still
// fails it, after that while.
bool moveIntoPlace(const OutputPlace& place) {
  constexpr int kAttempts = 100;
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(place.temporary, place.target, MOVEFILE_REPLACE_EXISTING) != 0) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
         error != ERROR_LOCK_VIOLATION) ||
        attempt == kAttempts) {
      return false;
    }
    Sleep(2);
  }
}

}  // namespace

void findOutputPlace(const wchar_t* path, OutputPlace* place) {
  place->kind = OutputKind::unusable;
  place->identity = {0, 0};
  place->name[0] = L'\0';
  place->streamPath = nullptr;
  place->target[0] = L'\0';
  place->temporary[0] = L'\0';
  place->failure = CreateFailure::nameRefused;
  const std::size_t length = std::wcslen(path);
  // The name as Windows stores it, which the guard judges.
  if (length == 0 || length >= kPathCapacity ||
      !writtenFileName(path, place->name, kPathCapacity)) {
    place->name[0] = L'\0';
    return;
  }
  place->failure = CreateFailure::unknown;
  std::wmemcpy(place->target, path, length + 1);
  // No access asked for: the file's information alone, whoever holds it
  // open. Backup semantics admit a folder too.
  const HANDLE file =
      CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    describe(file, path, place);
    CloseHandle(file);
    return;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) {
    place->kind = OutputKind::fresh;
    return;
  }
  place->failure = failureOf(error);
  // A device that opens only with an access asked for, as CON does.
  const HANDLE device =
      CreateFileW(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return;
  if (GetFileType(device) != FILE_TYPE_DISK) {
    place->streamPath = path;
    place->kind = OutputKind::stream;
  }
  CloseHandle(device);
}

void useOutputStream(std::FILE* stream, OutputPlace* place, OutputFile* file) {
  place->kind = OutputKind::stream;
  place->name[0] = L'\0';
  place->streamPath = nullptr;
  place->failure = CreateFailure::unknown;
  ignoreWriteSignals();
  // The output's buffer is the only one the bytes pass through.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  file->stream = stream;
  file->handle = INVALID_HANDLE_VALUE;
  file->temporary = false;
  file->inPlace = false;
  file->length = 0;
}

void releaseOutputPlace(OutputPlace*) {}

bool meansStandardOutput(const wchar_t*) { return false; }

bool openOutputFile(OutputPlace* place, OutputFile* file) {
  file->handle = INVALID_HANDLE_VALUE;
  file->temporary = false;
  file->inPlace = false;
  file->length = 0;
  if (place->kind == OutputKind::stream) {
    const HANDLE stream =
        CreateFileW(place->target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (stream == INVALID_HANDLE_VALUE) return false;
    // Written in place, so never a file on disk, which this would
    // overwrite from its start.
    if (GetFileType(stream) == FILE_TYPE_DISK) {
      CloseHandle(stream);
      return false;
    }
    file->handle = stream;
    return true;
  }
  if (place->kind != OutputKind::fresh && place->kind != OutputKind::regular) return false;
  // A name taken already (by chance, or by a leftover) is drawn again.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!temporaryPath(place->target, place->temporary)) return false;
    holdInterrupts();
    // Shared for deletion, so that an interruption can remove it while it
    // is open.
    const HANDLE created =
        CreateFileW(place->temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (created != INVALID_HANDLE_VALUE) watchTemporaryFile(place->temporary);
    releaseInterrupts();
    if (created != INVALID_HANDLE_VALUE) {
      file->handle = created;
      file->temporary = true;
      return true;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      place->failure = failureOf(error);
      return false;
    }
  }
  return false;
}

bool writeOutputFile(OutputFile* file, const char* bytes, std::size_t length) {
  if (file->stream != nullptr) return std::fwrite(bytes, 1, length, file->stream) == length;
  while (length > 0) {
    const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    DWORD written = 0;
    if (WriteFile(file->handle, bytes, chunk, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

// Every temporary file has its name from the start.
bool nameOutputFile(OutputPlace*, OutputFile*) { return true; }

bool finishOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr) return std::fflush(file->stream) == 0 && !std::ferror(file->stream);
  const bool closed = CloseHandle(file->handle) != 0;
  file->handle = INVALID_HANDLE_VALUE;
  if (!file->temporary) return closed;
  holdInterrupts();
  const bool renamed = closed && !temporaryFileRemoved() && moveIntoPlace(*place);
  if (!renamed) DeleteFileW(place->temporary);
  stopWatchingTemporaryFile();
  releaseInterrupts();
  return renamed;
}

void abandonOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr) return;
  if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
  file->handle = INVALID_HANDLE_VALUE;
  if (!file->temporary) return;
  holdInterrupts();
  DeleteFileW(place->temporary);
  stopWatchingTemporaryFile();
  releaseInterrupts();
}
