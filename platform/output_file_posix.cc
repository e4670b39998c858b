// The output file on POSIX systems (and in the web page's file system):
// the folder is opened once and every later call names the file inside it.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/output_file.h"

namespace {

// O_PATH opens a folder for the *at calls alone, without reading it.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The system follows at most this many links in a row (Linux's limit).
constexpr int kMostLinks = 40;
// The longest name most file systems take.
constexpr std::size_t kNameMax = 255;

bool copyText(const char* text, std::size_t length, char* destination, std::size_t capacity) {
  if (length >= capacity) return false;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
  return true;
}

// Why a call on the output's folder or file failed, from its errno.
CreateFailure failureOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return CreateFailure::folderNotWritable;
    case ENOSPC:
    case EDQUOT:
      return CreateFailure::noSpace;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
      return CreateFailure::nameRefused;
    case ENOENT:
    case ENOTDIR:
      return CreateFailure::noFolder;
    case EISDIR:
      return CreateFailure::folderInPlace;
    default:
      return CreateFailure::unknown;
  }
}

// Opens the folder part of `path` (the current folder when there is none)
// and points `name` at its last part.
int openFolderOf(char* path, const char** name) {
  char* last = const_cast<char*>(lastPathPart(path, PathSyntax::posix));
  *name = last;
  if (last == path) return open(".", kFolderFlags);
  // The folder's path ends with its separator: cut it just after.
  const char kept = *last;
  *last = '\0';
  const int folder = open(path, kFolderFlags);
  *last = kept;
  return folder;
}

// Fills `place` from what `name` inside `folder` is, not following a link.
// Returns false, having filled nothing, for a link.
bool describe(int folder, const char* name, const struct stat& status, OutputPlace* place) {
  if (S_ISLNK(status.st_mode)) return false;
  place->identity.volume = static_cast<std::uint64_t>(status.st_dev);
  place->identity.index = static_cast<std::uint64_t>(status.st_ino);
  // A device or pipe found only now appeared since the look above: refused.
  if (!S_ISREG(status.st_mode)) {
    place->kind = OutputKind::unusable;
    place->failure =
        S_ISDIR(status.st_mode) ? CreateFailure::folderInPlace : CreateFailure::unknown;
  } else {
    // Replacing takes only the folder's permission; writing the file took
    // the file's own, and a file the user may not write stays refused.
    const bool writable = faccessat(folder, name, W_OK, 0) == 0;
    place->kind = writable ? OutputKind::regular : OutputKind::unusable;
    if (!writable) {
      place->failure = errno == EROFS ? CreateFailure::folderNotWritable : CreateFailure::readOnly;
    }
    place->permissions = static_cast<unsigned>(status.st_mode & 0777);
    place->owner = static_cast<long long>(status.st_uid);
    place->group = static_cast<long long>(status.st_gid);
  }
  return true;
}

// The temporary file's name, numbered `attempt`: the output's own name in
// it when that fits a name, so that a file left by a killed run says what
// it is.
bool temporaryName(const char* name, int attempt, char* out, std::size_t capacity) {
  const long process = static_cast<long>(getpid());
  char number[32] = "";
  if (attempt > 0) std::snprintf(number, sizeof number, "-%d", attempt);
  int length = std::snprintf(out, capacity, ".%s.tavik2csv-%ld%s.tmp", name, process, number);
  if (length < 0 || static_cast<std::size_t>(length) > kNameMax) {
    length = std::snprintf(out, capacity, ".tavik2csv-%ld%s.tmp", process, number);
  }
  return length > 0 && static_cast<std::size_t>(length) < capacity;
}

bool openTemporary(OutputPlace* place, OutputFile* file) {
  const mode_t mode = place->kind == OutputKind::regular ? place->permissions : 0666;
  // A name left by another run with this process number is skipped.
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!temporaryName(place->name, attempt, place->temporary, sizeof place->temporary)) {
      return false;
    }
    holdInterrupts();
    const int descriptor = openat(place->folder, place->temporary,
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor >= 0) watchTemporaryFile(place->folder, place->temporary);
    releaseInterrupts();
    if (descriptor >= 0) {
      file->descriptor = descriptor;
      file->temporary = true;
      if (place->kind == OutputKind::regular) {
        // As far as the system lets this user: the replaced file's owner,
        // and its exact permission bits, whatever the umask.
        if (fchown(descriptor, static_cast<uid_t>(place->owner),
                   static_cast<gid_t>(place->group)) != 0) {
          // Only the system's administrator may give a file away: it stays
          // this user's, in a group of theirs.
        }
        fchmod(descriptor, mode);
      }
      return true;
    }
    if (errno != EEXIST) {
      place->failure = failureOf(errno);
      return false;
    }
  }
  return false;
}

// Puts the finished temporary file in the output's place, in one step.
bool replaceOutput(const OutputPlace* place) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  // A plain rename over an existing file makes ext4 write the new file's
  // data out there and then (its auto_da_alloc), which took a fifth of a
  // whole run. Exchanging the two names, then removing the earlier file
  // under the temporary name, is the same step for the output's name
  // without that. No file there (a first run), or a file system that
  // cannot exchange: the plain rename.
  if (renameat2(place->folder, place->temporary, place->folder, place->name, RENAME_EXCHANGE) ==
      0) {
    if (unlinkat(place->folder, place->temporary, 0) == 0) return true;
    // A folder put in the output's place meanwhile: both back as they were.
    renameat2(place->folder, place->temporary, place->folder, place->name, RENAME_EXCHANGE);
    return false;
  }
#endif
  return renameat(place->folder, place->temporary, place->folder, place->name) == 0;
}

void removeTemporary(OutputPlace* place) {
  holdInterrupts();
  unlinkat(place->folder, place->temporary, 0);
  stopWatchingTemporaryFile();
  releaseInterrupts();
}

}  // namespace

void findOutputPlace(const char* path, OutputPlace* place) {
  static char current[kPathCapacity];
  static char target[kPathCapacity];
  place->kind = OutputKind::unusable;
  place->identity = {0, 0};
  place->name[0] = '\0';
  place->streamPath = nullptr;
  place->folder = -1;
  place->temporary[0] = '\0';
  place->permissions = 0;
  place->owner = -1;
  place->group = -1;
  place->failure = CreateFailure::nameRefused;
  if (path[0] == '\0' || !copyText(path, std::strlen(path), current, sizeof current)) return;
  place->failure = CreateFailure::unknown;
  // A device, a pipe or a terminal, as the system resolves the path
  // (/dev/stdout leads through links that name no file).
  struct stat followed;
  if (stat(path, &followed) == 0 && !S_ISREG(followed.st_mode) && !S_ISDIR(followed.st_mode)) {
    const char* last = lastPathPart(path, PathSyntax::posix);
    if (!copyText(last, std::strlen(last), place->name, sizeof place->name)) return;
    place->identity.volume = static_cast<std::uint64_t>(followed.st_dev);
    place->identity.index = static_cast<std::uint64_t>(followed.st_ino);
    place->streamPath = path;
    place->kind = OutputKind::stream;
    return;
  }
  for (int links = 0; links <= kMostLinks; ++links) {
    const char* name = nullptr;
    const int folder = openFolderOf(current, &name);
    if (folder < 0) {
      place->failure = failureOf(errno);
      return;
    }
    struct stat status;
    const bool found = name[0] != '\0' && fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (name[0] == '\0' || (!found && errno != ENOENT) ||
        !copyText(name, std::strlen(name), place->name, sizeof place->name)) {
      place->failure = name[0] == '\0' ? CreateFailure::folderInPlace : failureOf(errno);
      close(folder);
      return;
    }
    if (!found) {
      place->kind = OutputKind::fresh;
      place->folder = folder;
      return;
    }
    if (describe(folder, name, status, place)) {
      place->folder = folder;
      return;
    }
    // A link: its target, relative to the link's own folder.
    const ssize_t length = readlinkat(folder, name, target, sizeof target);
    close(folder);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return;
    const std::size_t folderLength =
        target[0] == '/' ? 0 : static_cast<std::size_t>(name - current);
    if (static_cast<std::size_t>(length) >= sizeof current - folderLength) return;
    std::memcpy(current + folderLength, target, static_cast<std::size_t>(length));
    current[folderLength + static_cast<std::size_t>(length)] = '\0';
  }
  place->name[0] = '\0';
}

void useOutputStream(std::FILE* stream, OutputPlace* place, OutputFile* file) {
  place->kind = OutputKind::stream;
  place->name[0] = '\0';
  place->streamPath = nullptr;
  place->failure = CreateFailure::unknown;
  place->folder = -1;
  ignoreWriteSignals();
  // The output's buffer is the only one the bytes pass through.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  file->stream = stream;
  file->descriptor = -1;
  file->temporary = false;
}

void releaseOutputPlace(OutputPlace* place) {
  if (place->folder >= 0) close(place->folder);
  place->folder = -1;
}

bool openOutputFile(OutputPlace* place, OutputFile* file) {
  file->descriptor = -1;
  file->stream = nullptr;
  file->temporary = false;
  ignoreWriteSignals();
  if (place->kind == OutputKind::fresh || place->kind == OutputKind::regular) {
    return openTemporary(place, file);
  }
  if (place->kind != OutputKind::stream) return false;
  // Written in place, so it must still be the very file looked at: never a
  // regular file, which this would overwrite from its start.
  const int descriptor = open(place->streamPath, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_dev) != place->identity.volume ||
      static_cast<std::uint64_t>(status.st_ino) != place->identity.index) {
    close(descriptor);
    return false;
  }
  file->descriptor = descriptor;
  return true;
}

bool writeOutputFile(OutputFile* file, const char* bytes, std::size_t length) {
  if (file->stream != nullptr) return std::fwrite(bytes, 1, length, file->stream) == length;
  while (length > 0) {
    const ssize_t written = write(file->descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool finishOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr) return std::fflush(file->stream) == 0 && !std::ferror(file->stream);
  const bool closed = close(file->descriptor) == 0;
  file->descriptor = -1;
  if (!file->temporary) return closed;
  holdInterrupts();
  const bool renamed = closed && replaceOutput(place);
  if (!renamed) unlinkat(place->folder, place->temporary, 0);
  stopWatchingTemporaryFile();
  releaseInterrupts();
  return renamed;
}

void abandonOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr) return;
  if (file->descriptor >= 0) close(file->descriptor);
  file->descriptor = -1;
  if (file->temporary) removeTemporary(place);
}
