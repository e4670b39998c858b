// The output file on POSIX systems (and in the web page's file system):
// the folder is opened once and every later call names the file inside it.
//
// On Linux the new file is created without a name (O_TMPFILE) where the
// file system can, so that a run killed outright leaves nothing; it gets
// its temporary name only at the commit, under held signals. Elsewhere it
// is created under its temporary name, which holds a random part, and the
// run holds a lock on it (an open file description lock), by which a later
// run tells a leftover of a killed run from the file of one under way.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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

// Whether this user may give a file `group`: the administrator, or a
// member of it.
bool mayGiveGroup(gid_t group) {
  if (geteuid() == 0 || getegid() == group) return true;
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == group) return true;
  }
  return false;
}

// Whether a new file renamed over `name` in `folder` would change more
// than its content, so that the file is written in place instead: a hard
// link broken, a file mounted in its place (as a container's volume) that
// cannot be renamed over, an owner or group this user cannot give, or a
// folder this user may not write in. (Attributes and ACLs are copied, and
// checked, when the new file is made.)
bool mustWriteInPlace(int folder, const char* name, const struct stat& file) {
  if (file.st_nlink != 1) return true;
  struct stat folderStatus;
  if (fstat(folder, &folderStatus) != 0 || folderStatus.st_dev != file.st_dev) return true;
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
  struct statx mount = {};
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW, 0, &mount) == 0 &&
      (mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (mount.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return true;
  }
#else
  (void)name;
#endif
  if (geteuid() != 0 && (file.st_uid != geteuid() || !mayGiveGroup(file.st_gid))) return true;
  return faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0;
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
    place->permissions = static_cast<unsigned>(status.st_mode & 07777);
    place->owner = static_cast<long long>(status.st_uid);
    place->group = static_cast<long long>(status.st_gid);
    place->inPlace = writable && mustWriteInPlace(folder, name, status);
  }
  return true;
}

// 48 bits no other run is likely to draw: from the system's random source
// where there is one, else from the clock.
unsigned long long randomPart() {
  unsigned long long value = 0;
#ifdef __linux__
  if (getentropy(&value, sizeof value) == 0) return value & 0xFFFFFFFFFFFFull;
#endif
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  value = static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
          static_cast<unsigned long long>(now.tv_sec) ^
          static_cast<unsigned long long>(getpid()) << 32;
  return value & 0xFFFFFFFFFFFFull;
}

constexpr char kTemporaryMark[] = ".tavik2csv-";
constexpr char kTemporaryEnd[] = ".tmp";
// The random part's hexadecimal digits.
constexpr std::size_t kRandomDigits = 12;

// A new temporary file's name: the output's own name in it when that fits
// a name, so that a file left by a killed run says what it is, the
// process number and a random part, so that a leftover never stands in a
// later run's way (in a container every run may have the same number).
bool temporaryName(const char* name, char* out, std::size_t capacity) {
  const long process = static_cast<long>(getpid());
  const unsigned long long random = randomPart();
  const int digits = static_cast<int>(kRandomDigits);
  int length = std::snprintf(out, capacity, ".%s%s%ld-%0*llx%s", name, kTemporaryMark, process,
                             digits, random, kTemporaryEnd);
  if (length < 0 || static_cast<std::size_t>(length) > kNameMax) {
    length = std::snprintf(out, capacity, "%s%ld-%0*llx%s", kTemporaryMark, process, digits, random,
                           kTemporaryEnd);
  }
  return length > 0 && static_cast<std::size_t>(length) < capacity;
}

// A leftover is removed only when it is provably no live run's: a regular
// file of this user, of one link, with no lock held on it (every run locks
// its file while it lives, and the system lets go of the lock when the run
// ends, however it ends), and not empty (a run locks its file before it
// writes the first byte, so an empty one may be a run's between the two).

#if defined(__linux__) && defined(F_OFD_SETLK)
// Whether `entry` is a name temporaryName makes for the output `name`:
// ".NAME.tavik2csv-PID-RANDOM.tmp" or ".tavik2csv-PID-RANDOM.tmp".
bool isTemporaryNameOf(const char* entry, const char* name) {
  const std::size_t nameLength = std::strlen(name);
  if (entry[0] == '.' && std::strncmp(entry + 1, name, nameLength) == 0 &&
      std::strncmp(entry + 1 + nameLength, kTemporaryMark, sizeof kTemporaryMark - 1) == 0) {
    entry += 1 + nameLength;
  }
  if (std::strncmp(entry, kTemporaryMark, sizeof kTemporaryMark - 1) != 0) return false;
  entry += sizeof kTemporaryMark - 1;
  std::size_t digits = 0;
  while (entry[digits] >= '0' && entry[digits] <= '9') ++digits;
  if (digits == 0 || entry[digits] != '-') return false;
  entry += digits + 1;
  for (std::size_t i = 0; i < kRandomDigits; ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return std::strcmp(entry + kRandomDigits, kTemporaryEnd) == 0;
}

// Locks the run's own named temporary file, for as long as it is open.
void lockAsOurs(int descriptor) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  fcntl(descriptor, F_OFD_SETLK, &lock);
}

bool isStale(int folder, const char* entry) {
  const int descriptor =
      openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status;
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  const bool stale = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                     status.st_uid == geteuid() && status.st_nlink == 1 && status.st_size > 0 &&
                     fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  close(descriptor);
  return stale;
}

// The folder's entries as the system gives them (struct dirent64 records),
// a few dozen at a time.
alignas(8) char listingBytes[4096];

// Removes the stale leftovers of runs on the output `name` in `folder`.
// The records are read straight, without the stream and the 32 KiB buffer
// that readdir allocates around them, and each is checked to lie whole
// inside what was read, its name ended within it.
void removeStaleLeftovers(int folder, const char* name) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  constexpr std::size_t kNameAt = offsetof(struct dirent64, d_name);
  constexpr std::size_t kSizeAt = offsetof(struct dirent64, d_reclen);
  for (bool sound = true; sound;) {
    const ssize_t got = getdents64(listing, listingBytes, sizeof listingBytes);
    if (got <= 0) break;
    const std::size_t length = static_cast<std::size_t>(got);
    for (std::size_t at = 0; sound && at < length;) {
      std::uint16_t size = 0;
      sound = length - at > kNameAt;
      if (sound) std::memcpy(&size, listingBytes + at + kSizeAt, sizeof size);
      sound = sound && size > kNameAt && size <= length - at;
      if (!sound) break;
      const char* const entry = listingBytes + at + kNameAt;
      sound = std::memchr(entry, '\0', size - kNameAt) != nullptr;
      if (sound && isTemporaryNameOf(entry, name) && isStale(folder, entry)) {
        unlinkat(folder, entry, 0);
      }
      at += size;
    }
  }
  close(listing);
}
#else
void lockAsOurs(int) {}
void removeStaleLeftovers(int, const char*) {}
#endif

// Gives a new file the replaced one's owner and group, as far as the
// system lets this user: only the administrator may give a file away, but
// a member of the group may give it that group, which then is kept.
void keepOwnerAndGroup(int descriptor, const OutputPlace& place) {
  const uid_t owner = static_cast<uid_t>(place.owner);
  const gid_t group = static_cast<gid_t>(place.group);
  if (fchown(descriptor, owner, group) != 0 && fchown(descriptor, static_cast<uid_t>(-1), group)) {
    // Neither: the file stays this user's, in a group of theirs.
  }
}

// What the new file is: its identity, for the check after the rename, and
// its status as created in `status`.
bool noteWritten(int descriptor, OutputPlace* place, struct stat* status) {
  if (fstat(descriptor, status) != 0) return false;
  place->written.volume = static_cast<std::uint64_t>(status->st_dev);
  place->written.index = static_cast<std::uint64_t>(status->st_ino);
  return true;
}

#ifdef __linux__
// Copies every extended attribute of the earlier file (a user's notes, a
// POSIX ACL) onto the new one, and tells in `given` whether there was any.
// Returns false when one cannot be read or given, or the earlier file
// cannot be opened to read them. An earlier file no longer there (another
// run on this output replaced it meanwhile) has nothing left to keep.
bool copyAttributes(const OutputPlace& place, int descriptor, bool* given) {
  *given = false;
  static char names[64 * 1024];
  static char value[64 * 1024];
  const int earlier =
      openat(place.folder, place.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (earlier < 0) return errno == ENOENT;
  struct stat status;
  if (fstat(earlier, &status) != 0 ||
      static_cast<std::uint64_t>(status.st_ino) != place.identity.index ||
      static_cast<std::uint64_t>(status.st_dev) != place.identity.volume) {
    close(earlier);
    return true;
  }
  bool copied = true;
  const ssize_t length = flistxattr(earlier, names, sizeof names);
  if (length < 0 && errno != ENOTSUP) copied = false;
  *given = length > 0;
  for (ssize_t at = 0; copied && at < length;) {
    const char* const attribute = names + at;
    const ssize_t size = fgetxattr(earlier, attribute, value, sizeof value);
    copied = size >= 0 &&
             fsetxattr(descriptor, attribute, value, static_cast<std::size_t>(size), 0) == 0;
    at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
  }
  close(earlier);
  return copied;
}
#else
bool copyAttributes(const OutputPlace&, int, bool* given) {
  *given = false;
  return true;
}
#endif

// Gives a new file the replaced file's owner, group, exact permission bits
// (whatever the umask), attributes and ACL, each only where the new file,
// `made` as created, lacks it: fchown took 13 µs on ext4 even when it
// changed nothing, about 1 % of a conversion. Returns false when any of
// them did not take: the earlier file is then written in place instead.
bool takeOverAttributes(int descriptor, const OutputPlace& place, mode_t mode,
                        const struct stat& made) {
  if (place.kind != OutputKind::regular) return true;
  bool changed = false;
  if (static_cast<long long>(made.st_uid) != place.owner ||
      static_cast<long long>(made.st_gid) != place.group) {
    keepOwnerAndGroup(descriptor, place);
    changed = true;
  }
  bool given = false;
  const bool attributes = copyAttributes(place, descriptor, &given);
  // The ACL, copied as an attribute, sets the group bits too, and a change
  // of owner can clear the set-ID bits: the exact bits last.
  if (changed || given || (made.st_mode & 07777) != mode) {
    fchmod(descriptor, mode);
    changed = true;
  }
  struct stat status = made;
  return attributes && (!changed || fstat(descriptor, &status) == 0) &&
         static_cast<long long>(status.st_uid) == place.owner &&
         static_cast<long long>(status.st_gid) == place.group && (status.st_mode & 07777) == mode;
}

// The whole output of a file written in place, until it is written.
char inPlaceBytes[kInPlaceCapacity];

// Opens the earlier file itself to write it in place: inside the held
// folder, not through a link, and only if it is still the file looked at.
bool openInPlace(OutputPlace* place, OutputFile* file) {
  const int descriptor =
      openat(place->folder, place->name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    place->failure = errno == EACCES || errno == EPERM ? CreateFailure::readOnly : failureOf(errno);
    return false;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_dev) != place->identity.volume ||
      static_cast<std::uint64_t>(status.st_ino) != place->identity.index) {
    close(descriptor);
    return false;
  }
  file->descriptor = descriptor;
  file->inPlace = true;
  file->length = 0;
  return true;
}

// Writes `length` bytes at `offset`, all of them.
bool writeAt(int descriptor, const char* bytes, std::size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t written = pwrite(descriptor, bytes, length, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

// Writes the whole output over the earlier file, every interruption held.
// What lies past the earlier file's end is written first: where the disk
// has no room for it, the file is cut back to its length, as it was. Only
// then is the rest written, and the file cut to the output's length.
bool writeInPlace(const OutputFile& file) {
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) return false;
  const std::size_t earlier = static_cast<std::size_t>(status.st_size);
  if (file.length > earlier) {
    if (!writeAt(file.descriptor, inPlaceBytes + earlier, file.length - earlier,
                 static_cast<off_t>(earlier))) {
      if (ftruncate(file.descriptor, static_cast<off_t>(earlier)) != 0) {
        // Nothing more to do: the write message follows.
      }
      return false;
    }
  }
  const std::size_t head = file.length < earlier ? file.length : earlier;
  return writeAt(file.descriptor, inPlaceBytes, head, 0) &&
         (file.length >= earlier ||
          ftruncate(file.descriptor, static_cast<off_t>(file.length)) == 0);
}

#if defined(__linux__) && defined(O_TMPFILE)
// The descriptor's own path, which reaches the very file it has open.
bool descriptorPath(int descriptor, char* out, std::size_t capacity) {
  const int length = std::snprintf(out, capacity, "/proc/self/fd/%d", descriptor);
  return length > 0 && static_cast<std::size_t>(length) < capacity;
}

// A new file of no name in the output's folder, or -1 where the file
// system or the system cannot make one (or link it later: that takes
// /proc), with errno set.
int openUnnamed(const OutputPlace& place, mode_t mode) {
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  return openat(place.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Gives the unnamed file open as `descriptor` its temporary name, under
// held interrupts, and watches it.
bool nameUnnamed(int descriptor, OutputPlace* place) {
  char path[64];
  if (!descriptorPath(descriptor, path, sizeof path)) return false;
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!temporaryName(place->name, place->temporary, sizeof place->temporary)) break;
    // By the descriptor itself where the system lets the maker of a file of
    // no name link it (recent Linux), which spares the walk through /proc;
    // elsewhere (ENOENT) through its path there.
    int linked = linkat(descriptor, "", place->folder, place->temporary, AT_EMPTY_PATH);
    if (linked != 0 && errno != EEXIST) {
      linked = linkat(AT_FDCWD, path, place->folder, place->temporary, AT_SYMLINK_FOLLOW);
    }
    if (linked == 0) {
      watchTemporaryFile(place->folder, place->temporary);
      return true;
    }
    if (errno != EEXIST) break;
  }
  place->temporary[0] = '\0';
  return false;
}
#else
int openUnnamed(const OutputPlace&, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}
bool nameUnnamed(int, OutputPlace*) { return false; }
#endif

void removeTemporary(OutputPlace* place);

// Holds the stream found at `path` without opening it for anything
// (O_PATH opens no pipe and no device), and takes `status` from what is
// held, so that the open later reaches this very file even if a link is
// put in its place meanwhile. Returns false when it is no stream by now.
bool holdStream(const char* path, struct stat* status, OutputPlace* place) {
#if defined(__linux__) && defined(O_PATH)
  const int object = open(path, O_PATH | O_CLOEXEC);
  if (object < 0) return true;  // opened by its path later, and checked then
  if (fstat(object, status) != 0 || S_ISREG(status->st_mode) || S_ISDIR(status->st_mode)) {
    close(object);
    return false;
  }
  place->streamObject = object;
#else
  (void)path;
  (void)status;
  (void)place;
#endif
  return true;
}

// Opens the stream for writing: the file held, reopened through its
// descriptor's path, or else by its path (checked by the caller).
int openStream(const OutputPlace& place) {
#if defined(__linux__) && defined(O_PATH)
  char held[64];
  const int length = std::snprintf(held, sizeof held, "/proc/self/fd/%d", place.streamObject);
  if (place.streamObject >= 0 && length > 0 && static_cast<std::size_t>(length) < sizeof held) {
    const int descriptor = open(held, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor >= 0) {
      // Written as any stream is, waiting when it is full.
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
      return descriptor;
    }
    // A pipe with no reader yet: waited for, as long as its path still
    // leads to it, so that a reader opening the path can come. (One whose
    // path leads elsewhere by now would be waited for forever.)
    if (errno == ENXIO) {
      struct stat now;
      if (stat(place.streamPath, &now) != 0 ||
          static_cast<std::uint64_t>(now.st_dev) != place.identity.volume ||
          static_cast<std::uint64_t>(now.st_ino) != place.identity.index) {
        return -1;
      }
      return open(held, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (errno != ENOENT) return -1;
  }
#endif
  return open(place.streamPath, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

bool openTemporary(OutputPlace* place, OutputFile* file) {
  const mode_t mode = place->kind == OutputKind::regular ? place->permissions : 0666;
  removeStaleLeftovers(place->folder, place->name);
  const int unnamed = openUnnamed(*place, mode);
  if (unnamed >= 0) {
    // Locked too, for the moment it has a name at the commit.
    lockAsOurs(unnamed);
    struct stat made;
    if (!noteWritten(unnamed, place, &made)) {
      close(unnamed);
      return false;
    }
    if (!takeOverAttributes(unnamed, *place, mode, made)) {
      close(unnamed);
      return openInPlace(place, file);
    }
    file->descriptor = unnamed;
    file->temporary = true;
    return true;
  }
  // The folder refuses a new file: so it would a named one. A file this
  // user may write in a folder they may not is written in place.
  if (errno == EACCES || errno == EPERM) {
    if (place->kind == OutputKind::regular) return openInPlace(place, file);
    place->failure = failureOf(errno);
    return false;
  }
  if (errno == EROFS || errno == ENOSPC || errno == EDQUOT) {
    place->failure = failureOf(errno);
    return false;
  }
  // A name taken already (by chance, or by another run's leftover) is
  // drawn again.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!temporaryName(place->name, place->temporary, sizeof place->temporary)) return false;
    holdInterrupts();
    const int descriptor = openat(place->folder, place->temporary,
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    const int error = errno;
    if (descriptor >= 0) watchTemporaryFile(place->folder, place->temporary);
    releaseInterrupts();
    if (descriptor >= 0) {
      lockAsOurs(descriptor);
      struct stat made;
      const bool noted = noteWritten(descriptor, place, &made);
      if (!noted || !takeOverAttributes(descriptor, *place, mode, made)) {
        close(descriptor);
        removeTemporary(place);
        place->temporary[0] = '\0';
        return noted && openInPlace(place, file);
      }
      file->descriptor = descriptor;
      file->temporary = true;
      return true;
    }
    if (error != EEXIST) {
      place->failure = failureOf(error);
      place->temporary[0] = '\0';
      return false;
    }
  }
  place->temporary[0] = '\0';
  return false;
}

// Whether what the output's name leads to after the rename may stay: the
// file the run wrote, itself and not through a link, or the finished file
// of another run on the same output that renamed right after this one (a
// regular file of one link). Never a symbolic link, nor another name of a
// file that has one elsewhere, as a hard link to a database put under the
// temporary name would be.
bool outputMayStay(const OutputPlace* place) {
  struct stat status;
  if (fstatat(place->folder, place->name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return false;
  }
  const bool ours = static_cast<std::uint64_t>(status.st_dev) == place->written.volume &&
                    static_cast<std::uint64_t>(status.st_ino) == place->written.index;
  return ours || status.st_nlink == 1;
}

// After a rename sent back: a link still (or again) in the output's place,
// when the temporary name was taken over once more meanwhile, loses its
// name, so that the run never leaves one there. The earlier file found
// when the run looked at the place stays, whatever its links.
void removeLinkInPlace(const OutputPlace* place) {
  struct stat status;
  if (fstatat(place->folder, place->name, &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  const bool earlier = static_cast<std::uint64_t>(status.st_dev) == place->identity.volume &&
                       static_cast<std::uint64_t>(status.st_ino) == place->identity.index;
  if (S_ISLNK(status.st_mode) || (S_ISREG(status.st_mode) && status.st_nlink > 1 && !earlier)) {
    unlinkat(place->folder, place->name, 0);
  }
}

// Puts the finished temporary file in the output's place, in one step,
// and makes sure that what came into the place may stay there: a link or
// another file put under the temporary name meanwhile is sent back, and
// the earlier file with it, as they were.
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
    // The earlier file may be gone already: another run on this output
    // took it for a leftover. Not ours, or a folder put in the output's
    // place meanwhile (which cannot be removed): both names back as they
    // were.
    if (outputMayStay(place) &&
        (unlinkat(place->folder, place->temporary, 0) == 0 || errno == ENOENT)) {
      return true;
    }
    renameat2(place->folder, place->temporary, place->folder, place->name, RENAME_EXCHANGE);
    removeLinkInPlace(place);
    return false;
  }
#endif
  if (renameat(place->folder, place->temporary, place->folder, place->name) != 0) return false;
  if (outputMayStay(place)) return true;
  // Back under the temporary name, which the caller removes.
  renameat(place->folder, place->name, place->folder, place->temporary);
  removeLinkInPlace(place);
  return false;
}

void removeTemporary(OutputPlace* place) {
  holdInterrupts();
  if (place->temporary[0] != '\0') unlinkat(place->folder, place->temporary, 0);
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
  place->streamObject = -1;
  place->temporary[0] = '\0';
  place->written = {0, 0};
  place->permissions = 0;
  place->inPlace = false;
  place->owner = -1;
  place->group = -1;
  place->failure = CreateFailure::nameRefused;
  if (path[0] == '\0' || !copyNativeText(path, std::strlen(path), current, sizeof current)) return;
  place->failure = CreateFailure::unknown;
  // A device, a pipe or a terminal, as the system resolves the path
  // (/dev/stdout leads through links that name no file).
  struct stat followed;
  if (stat(path, &followed) == 0 && !S_ISREG(followed.st_mode) && !S_ISDIR(followed.st_mode)) {
    const char* last = lastPathPart(path, PathSyntax::posix);
    if (!copyNativeText(last, std::strlen(last), place->name, sizeof place->name)) return;
    if (!holdStream(path, &followed, place)) return;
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
        !copyNativeText(name, std::strlen(name), place->name, sizeof place->name)) {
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
  place->streamObject = -1;
  place->temporary[0] = '\0';
  ignoreWriteSignals();
  // The output's buffer is the only one the bytes pass through.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  file->stream = stream;
  file->descriptor = -1;
  file->temporary = false;
  file->inPlace = false;
  file->length = 0;
}

void releaseOutputPlace(OutputPlace* place) {
  if (place->folder >= 0) close(place->folder);
  place->folder = -1;
  if (place->streamObject >= 0) close(place->streamObject);
  place->streamObject = -1;
}

bool meansStandardOutput(const char* path) {
  return std::strcmp(path, "/dev/stdout") == 0 || std::strcmp(path, "/dev/fd/1") == 0 ||
         std::strcmp(path, "/proc/self/fd/1") == 0;
}

bool openOutputFile(OutputPlace* place, OutputFile* file) {
  file->descriptor = -1;
  file->stream = nullptr;
  file->temporary = false;
  file->inPlace = false;
  file->length = 0;
  ignoreWriteSignals();
  if (place->kind == OutputKind::fresh || place->kind == OutputKind::regular) {
    endEveryRunOnInterrupt();
    if (place->kind == OutputKind::regular && place->inPlace) return openInPlace(place, file);
    return openTemporary(place, file);
  }
  if (place->kind != OutputKind::stream) return false;
  // Written in place, so it must still be the very file looked at: never a
  // regular file, which this would overwrite from its start.
  const int descriptor = openStream(*place);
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
  if (file->inPlace) {
    if (length > kInPlaceCapacity - file->length) return false;
    std::memcpy(inPlaceBytes + file->length, bytes, length);
    file->length += length;
    return true;
  }
  while (length > 0) {
    const ssize_t written = write(file->descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool nameOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr || !file->temporary || place->temporary[0] != '\0') return true;
  holdInterrupts();
  const bool named = nameUnnamed(file->descriptor, place);
  releaseInterrupts();
  return named;
}

bool finishOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr) return std::fflush(file->stream) == 0 && !std::ferror(file->stream);
  if (file->inPlace) {
    holdInterrupts();
    const bool written = writeInPlace(*file);
    const bool closed = close(file->descriptor) == 0;
    releaseInterrupts();
    file->descriptor = -1;
    return written && closed;
  }
  if (!file->temporary) {
    const bool closed = close(file->descriptor) == 0;
    file->descriptor = -1;
    return closed;
  }
  // Every interruption is held from the naming to the end of the rename:
  // the step happens whole or not at all.
  holdInterrupts();
  const bool named = place->temporary[0] != '\0' || nameUnnamed(file->descriptor, place);
  // Closed before the rename, so that a write the system reports only then
  // (NFS) fails the run; a second descriptor keeps the file's lock until
  // the rename is done, so that no other run takes it for a leftover.
  const int keptLock = dup(file->descriptor);
  const bool closed = close(file->descriptor) == 0;
  file->descriptor = -1;
  const bool renamed = named && closed && replaceOutput(place);
  if (!renamed && named) unlinkat(place->folder, place->temporary, 0);
  if (keptLock >= 0) close(keptLock);
  stopWatchingTemporaryFile();
  releaseInterrupts();
  return renamed;
}

void abandonOutputFile(OutputPlace* place, OutputFile* file) {
  if (file->stream != nullptr) return;
  if (file->descriptor >= 0) close(file->descriptor);
  file->descriptor = -1;
  // A file of no name goes with its descriptor.
  if (file->temporary) removeTemporary(place);
}
