// Files on POSIX systems (and in the web page's file system): a path is
// bytes, handed to the system as they are.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "text/ascii_case.h"

namespace {

void fillVersion(const struct stat& status, FileVersion* version) {
  version->size = static_cast<std::uint64_t>(status.st_size);
#ifdef __APPLE__
  const struct timespec& modified = status.st_mtimespec;
  const struct timespec& changed = status.st_ctimespec;
#else
  const struct timespec& modified = status.st_mtim;
  const struct timespec& changed = status.st_ctim;
#endif
  version->modifiedSeconds = static_cast<std::int64_t>(modified.tv_sec);
  version->modifiedFraction = static_cast<std::int64_t>(modified.tv_nsec);
  version->changedSeconds = static_cast<std::int64_t>(changed.tv_sec);
  version->changedFraction = static_cast<std::int64_t>(changed.tv_nsec);
}

}  // namespace

std::FILE* openNativeFile(const char* path) { return std::fopen(path, "rb"); }

PathKind pathKind(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? PathKind::missing : PathKind::unknown;
  }
  if (S_ISREG(status.st_mode)) return PathKind::regularFile;
  return S_ISDIR(status.st_mode) ? PathKind::folder : PathKind::other;
}

FileLookup identifyFile(const char* path, FileIdentity* identity) {
  struct stat status;
  if (stat(path, &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileLookup::missing : FileLookup::unknown;
  }
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->index = static_cast<std::uint64_t>(status.st_ino);
  return FileLookup::found;
}

bool identifyStream(std::FILE* stream, FileIdentity* identity) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return false;
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->index = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

bool findNameIgnoringCase(const char* folder, const char* name, char* found, std::size_t capacity) {
  DIR* entries = opendir(folder[0] == '\0' ? "." : folder);
  if (entries == nullptr) return false;
  int matches = 0;
  while (const dirent* entry = readdir(entries)) {
    if (equalsIgnoringAsciiCase(entry->d_name, std::strlen(entry->d_name), name) &&
        ++matches == 1 &&
        !copyNativeText(entry->d_name, std::strlen(entry->d_name), found, capacity)) {
      matches = 2;
    }
  }
  closedir(entries);
  return matches == 1;
}

bool regularFileVersion(std::FILE* file, FileVersion* version) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    return false;
  }
  fillVersion(status, version);
  return true;
}

bool regularFileAt(const char* path, FileIdentity* identity, FileVersion* version) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return false;
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->index = static_cast<std::uint64_t>(status.st_ino);
  fillVersion(status, version);
  return true;
}

bool noWriterHoldsFile(std::FILE* file) {
#ifdef F_SETLEASE
  // A program that opens the file for writing while the lease is held
  // makes the system signal its holder: that signal ends nothing here.
  static bool signalIgnored = false;
  if (!signalIgnored) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGIO, &ignore, nullptr);
    signalIgnored = true;
  }
  const int descriptor = fileno(file);
  if (fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(descriptor, F_SETLEASE, F_UNLCK);
    return true;
  }
  // EAGAIN: someone holds it open for writing. Anything else (a file of
  // another user's, a file system without leases): the system cannot say.
  return errno != EAGAIN;
#else
  static_cast<void>(file);
  return true;
#endif
}

void pauseBriefly() {
  const struct timespec millisecond = {0, 1000000};
  nanosleep(&millisecond, nullptr);
}

bool listFolder(const char* folder, bool (*visit)(void*, const char*, bool), void* context) {
  const char* const path = folder[0] == '\0' ? "." : folder;
  DIR* entries = opendir(path);
  if (entries == nullptr) return false;
  const int descriptor = dirfd(entries);
  while (const dirent* entry = readdir(entries)) {
    const char* const name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // The type the listing gives, where it gives one that is no link.
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat status;
      isFolder = fstatat(descriptor, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    if (!visit(context, name, isFolder)) break;
  }
  closedir(entries);
  return true;
}

bool fullPathOf(const char* path, char* full, std::size_t capacity) {
  static char resolved[PATH_MAX];
  static char folder[PATH_MAX];
  const char* const given = path[0] == '\0' ? "." : path;
  if (realpath(given, resolved) != nullptr) {
    return copyNativeText(resolved, std::strlen(resolved), full, capacity);
  }
  // A file not there yet: its folder resolved, and its own name after it.
  const char* const name = lastPathPart(given, PathSyntax::posix);
  const std::size_t folderLength = static_cast<std::size_t>(name - given);
  const bool folderFits = copyNativeText(given, folderLength, folder, sizeof folder);
  if (folderFits && realpath(folderLength == 0 ? "." : folder, resolved) != nullptr &&
      joinPath(resolved, name, PathSyntax::posix, full, capacity)) {
    return true;
  }
  // A folder not there either: the path from the current folder.
  if (path[0] != '/' && getcwd(resolved, sizeof resolved) != nullptr &&
      joinPath(resolved, path, PathSyntax::posix, full, capacity)) {
    return true;
  }
  return copyNativeText(path, std::strlen(path), full, capacity);
}
