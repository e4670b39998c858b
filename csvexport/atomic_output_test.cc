// The CSV file appears whole or not at all, whatever happens to the files
// during the run. Each race is held at a named point of the run through
// the calls the test gives it (test_seam.h) while the test changes a path, runs the
// program beside it, rewrites a database or sends a signal. After every
// case the databases are as they were (or as the test itself rewrote
// them), the output is the whole file or the earlier output, and no
// temporary file is left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "csvexport/run_in_process.h"
#include "csvexport/test_seam.h"
#include "testing/database_set.h"
#include "testing/expected_messages.h"
#include "testing/file_bytes.h"
#include "testing/header_lines.h"
#include "testing/record_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shift_jis.h"
#include "testing/temporary_files.h"

namespace {

const std::string kEarlier = "the earlier output\r\n";

// The program itself, run to its end from within a hook.
int runProgram(const std::vector<std::string>& arguments) {
  std::string line = "'" TAVIK2CSV_BINARY "'";
  for (const std::string& argument : arguments) line += " '" + argument + "'";
  line += " > /dev/null";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// A hook that runs `action` the `count`-th time the run reaches `point`.
TestSeamHook atPoint(TestSeam point, int count, std::function<void()> action, int detail = -1) {
  auto reached = std::make_shared<int>(0);
  return [=](TestSeam at, int atDetail) {
    if (at == point && (detail < 0 || atDetail == detail) && ++*reached == count) action();
    return false;
  };
}

// The trips, enough for several of the output's 64 KiB blocks.
std::string manyTrips(std::int32_t cost) {
  TripFields trip;
  trip.meansKey = 1;
  trip.paymentKey = 1;
  trip.categoryKey = 1;
  trip.date = "2026/07/01";
  trip.departure = std::string(90, 'd');
  trip.arrival = std::string(90, 'a');
  trip.remarks = sjis("交通費の精算");
  trip.cost = cost;
  return tripDatabase(std::vector<TripFields>(1000, trip));
}

class AtomicOutputTest : public testing::Test {
 protected:
  AtomicOutputTest() {
    DatabaseSet set;
    set.files[kMeans] = referenceDatabase(kMeans, {{1, sjis("交通系")}});
    set.files[kPayment] = referenceDatabase(kPayment, {{1, sjis("現金")}});
    set.files[kCategory] = referenceDatabase(kCategory, {{1, sjis("出張")}});
    set.files[kTrip] = manyTrips(300);
    EXPECT_TRUE(writeDatabaseSet(folder_.path(), set));
    whole_ = convertOnce({});
    wholeUtf8_ = convertOnce({"-f:utf8"});
    databases_ = readDatabaseSet(folder_.path());
  }

  void write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(writeFileBytes(folder_.file(name), bytes));
  }

  std::string convertOnce(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + folder_.file("once.csv")};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    EXPECT_EQ(runInProcess(arguments).status, 0);
    const std::string csv = readFileBytes(folder_.file("once.csv"));
    std::filesystem::remove(folder_.file("once.csv"));
    EXPECT_GT(csv.size(), 3 * 65536u);
    return csv;
  }

  // A run with `extra` arguments, `hook` called at each of its points.
  RunResult run(const std::vector<std::string>& extra = {}, TestSeamHook hook = {}) {
    std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + csvPath()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const SeamedSystem seams(std::move(hook));
    return runInProcess(arguments, seams.calls());
  }

  std::string csvPath() const { return folder_.file("out.csv"); }
  std::string csv() const { return readFileBytes(csvPath()); }
  std::string path(DatabaseIndex database) const { return folder_.file(kDatabaseFiles[database]); }

  // What holds after every case.
  void expectIntact() {
    EXPECT_EQ(readDatabaseSet(folder_.path()).files, databases_.files) << "a database changed";
    EXPECT_EQ(temporaryOutputFiles(folder_.path()), std::vector<std::string>{});
  }

  ScratchFolder folder_;
  std::string whole_;
  std::string wholeUtf8_;
  DatabaseSet databases_;
};

TEST_F(AtomicOutputTest, TheOutputSwappedForALinkToADatabaseMidRunLeavesTheDatabaseAlone) {
  // out.csv becomes a link to the trips after the guard looked at it: the
  // run replaces the link's name, never the file it leads to; after a
  // write that fails meanwhile, the run touches neither.
  struct Case {
    TestSeam point;
    bool writeFails;
    std::string message;
  };
  const Case cases[] = {
      {TestSeam::outputOpened, false, kSuccess},
      {TestSeam::beforeRename, false, kSuccess},
      {TestSeam::outputOpened, true, kCannotWrite},
      {TestSeam::write, true, kCannotWrite},
  };
  for (const Case& c : cases) {
    write("out.csv", kEarlier);
    const std::string link = csvPath();
    int writes = 0;
    const RunResult result = run({}, [&](TestSeam point, int) {
      if (point == c.point && !std::filesystem::is_symlink(link)) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(kDatabaseFiles[kTrip], link);
      }
      // The second block's write fails, once.
      return point == TestSeam::write && c.writeFails && ++writes == 2;
    });
    EXPECT_EQ(result.console, c.message) << testSeamName(c.point);
    EXPECT_EQ(std::filesystem::is_symlink(link), c.writeFails) << testSeamName(c.point);
    if (!c.writeFails) {
      EXPECT_TRUE(csv() == whole_) << testSeamName(c.point);
    }
    expectIntact();
    std::filesystem::remove(link);
  }

  // A link there from the start is followed, and refused by its target's name.
  std::filesystem::remove(csvPath());
  std::filesystem::create_symlink(kDatabaseFiles[kTrip], csvPath());
  bool opened = false;
  EXPECT_EQ(run({}, atPoint(TestSeam::outputOpened, 1, [&] { opened = true; })).console,
            kCannotCreate);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(std::filesystem::is_symlink(csvPath()));
  expectIntact();
}

TEST_F(AtomicOutputTest, WhateverHoldsTheOutputsNameAtTheEndOnlyLosesTheName) {
  // Put in the output's place just before the rename: a hard link to the
  // trips loses its name, the trips keep theirs; a folder keeps its place,
  // and the run says it could not write; nothing at all is simply filled.
  struct Case {
    const char* what;
    std::function<void()> put;
    std::string message;
  };
  const Case cases[] = {
      {"a hard link to the trips",
       [&] { std::filesystem::create_hard_link(path(kTrip), csvPath()); }, kSuccess},
      {"a folder",
       [&] {
         std::filesystem::create_directory(csvPath());
         ASSERT_TRUE(writeFileBytes(csvPath() + "/inside", kEarlier));
       },
       kCannotWrite},
      {"nothing", [] {}, kSuccess},
  };
  for (const Case& c : cases) {
    write("out.csv", kEarlier);
    const TestSeamHook put = atPoint(TestSeam::beforeRename, 1, [&] {
      std::filesystem::remove(csvPath());
      c.put();
    });
    EXPECT_EQ(run({}, put).console, c.message) << c.what;
    if (c.message == kSuccess) {
      EXPECT_TRUE(csv() == whole_) << c.what;
    } else {
      EXPECT_EQ(readFileBytes(csvPath() + "/inside"), kEarlier) << c.what;
      std::filesystem::remove_all(csvPath());
    }
    expectIntact();
  }
}

TEST_F(AtomicOutputTest, TheFolderSwappedMidRunIsNotWhereTheRunWrites) {
  // The folder is held open from the guard on: a path that leads
  // elsewhere by the end changes nothing.
  std::filesystem::create_directory(folder_.file("a"));
  std::filesystem::create_directory(folder_.file("b"));
  std::filesystem::create_directory_symlink("a", folder_.file("now"));
  const TestSeamHook swap = atPoint(TestSeam::outputOpened, 1, [&] {
    std::filesystem::remove(folder_.file("now"));
    std::filesystem::create_directory_symlink("b", folder_.file("now"));
  });
  EXPECT_EQ(run({"-o:" + folder_.file("now/out.csv")}, swap).console, kSuccess);
  EXPECT_TRUE(readFileBytes(folder_.file("a/out.csv")) == whole_);
  EXPECT_FALSE(std::filesystem::exists(folder_.file("b/out.csv")));
  expectIntact();
}

TEST_F(AtomicOutputTest, TwoRunsOnOneOutputEachLeaveAWholeFile) {
  // Another run, started and finished while this one is held: whichever
  // renames last decides, and the file is always one run's whole file; a
  // run that fails leaves it as it was.
  ASSERT_TRUE(writeDatabaseSet(folder_.file("broken"), listsOf(databases_)));
  const std::vector<std::string> other = {"-i:" + folder_.path(), "-o:" + csvPath(), "-f:utf8"};
  const std::vector<std::string> refused = {"-i:" + folder_.file("broken"), "-o:" + csvPath()};
  struct Case {
    TestSeam point;
    std::vector<std::string> otherRun;
    int otherStatus;
    std::string afterOther;
  };
  const Case cases[] = {
      {TestSeam::outputOpened, other, 0, wholeUtf8_},
      {TestSeam::beforeRename, other, 0, wholeUtf8_},
      {TestSeam::outputOpened, refused, 255, kEarlier},
      {TestSeam::beforeRename, refused, 255, kEarlier},
  };
  for (const Case& c : cases) {
    write("out.csv", kEarlier);
    std::string seenByOther;
    const TestSeamHook runOther = atPoint(c.point, 1, [&] {
      EXPECT_EQ(runProgram(c.otherRun), c.otherStatus);
      seenByOther = csv();
    });
    EXPECT_EQ(run({}, runOther).console, kSuccess);
    EXPECT_TRUE(seenByOther == c.afterOther) << testSeamName(c.point);
    EXPECT_TRUE(csv() == whole_) << testSeamName(c.point);
    expectIntact();
  }

  // This run refused, the other one good: the other one's file stays.
  write("out.csv", kEarlier);
  EXPECT_EQ(run({"-i:" + folder_.file("broken")},
                atPoint(TestSeam::outputOpened, 1, [&] { EXPECT_EQ(runProgram(other), 0); }))
                .console,
            cannotOpen(kTrip));
  EXPECT_TRUE(csv() == wholeUtf8_);
  expectIntact();
}

// Rewrites the file at `path` in place: the same length, no truncation.
void overwriteInPlace(const std::string& path, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(AtomicOutputTest, ADatabaseRewrittenWhileItIsReadIsRefused) {
  // The trips rewritten in place, the same length, once the first block
  // of rows is out: the rows would mix both versions.
  const std::string otherTrips = manyTrips(999);
  ASSERT_EQ(otherTrips.size(), databases_.files[kTrip]->size());
  write("out.csv", kEarlier);
  const TestSeamHook rewrite =
      atPoint(TestSeam::write, 1, [&] { overwriteInPlace(path(kTrip), otherTrips); });
  EXPECT_EQ(run({}, rewrite).console, unreadable(kTrip));
  EXPECT_EQ(csv(), kEarlier);
  databases_.files[kTrip] = otherTrips;
  expectIntact();

  // Each list cut short and written again, as an editor saves it, after
  // its read: its names might have been read cut short, so it is refused.
  for (const DatabaseIndex list : {kMeans, kPayment, kCategory}) {
    const TestSeamHook cutAndWrite = atPoint(
        TestSeam::databaseRead, 1,
        [&] {
          std::filesystem::resize_file(path(list), 0);
          ASSERT_TRUE(writeFileBytes(path(list), *databases_.files[list]));
        },
        list);
    EXPECT_EQ(run({}, cutAndWrite).console, unreadable(list));
    EXPECT_EQ(csv(), kEarlier);
    expectIntact();
  }

  // A database rewritten before it is opened is simply read as it is then.
  const std::string laterTrips = manyTrips(555);
  const TestSeamHook early =
      atPoint(TestSeam::outputOpened, 1, [&] { overwriteInPlace(path(kTrip), laterTrips); });
  EXPECT_EQ(run({}, early).console, kSuccess);
  const std::string later = csv();
  EXPECT_TRUE(later == convertOnce({}));
  EXPECT_NE(later, whole_);
  databases_.files[kTrip] = laterTrips;
  expectIntact();
}

TEST_F(AtomicOutputTest, ASetReplacedFileByFileIsRefused) {
  // A sync that replaces the databases one by one, by rename, while the
  // run reads: after the trips' last read one path leads to a new file.
  // The first database whose path changed is named; a file put back
  // unchanged in content is still another file.
  for (const DatabaseIndex replaced : {kMeans, kCategory, kTrip}) {
    const TestSeamHook replace = atPoint(
        TestSeam::databaseRead, 1,
        [&] {
          ASSERT_TRUE(writeFileBytes(path(replaced) + ".new", *databases_.files[replaced]));
          std::filesystem::rename(path(replaced) + ".new", path(replaced));
        },
        kTrip);
    write("out.csv", kEarlier);
    EXPECT_EQ(run({}, replace).console, unreadable(replaced));
    EXPECT_EQ(csv(), kEarlier);
    expectIntact();
  }
  // Replaced before the run opens it, a database is read as it is then.
  const TestSeamHook early = atPoint(TestSeam::outputOpened, 1, [&] {
    ASSERT_TRUE(writeFileBytes(path(kMeans) + ".new", *databases_.files[kMeans]));
    std::filesystem::rename(path(kMeans) + ".new", path(kMeans));
  });
  EXPECT_EQ(run({}, early).console, kSuccess);
  EXPECT_TRUE(csv() == whole_);
  expectIntact();
}

TEST_F(AtomicOutputTest, ADatabaseAnotherProgramIsWritingIsRefused) {
  // Held open for writing through the whole run, as a sync tool still
  // copying it: the run waits a little, then refuses it, where the system
  // tells a writer (a read lease, which the file's owner can take).
  for (const DatabaseIndex held : {kPayment, kTrip}) {
    const int reader = open(path(held).c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    const bool leases = fcntl(reader, F_SETLEASE, F_RDLCK) == 0;
    if (leases) fcntl(reader, F_SETLEASE, F_UNLCK);
    close(reader);
    if (!leases) GTEST_SKIP() << "this file system gives no leases";
    const int writer = open(path(held).c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    write("out.csv", kEarlier);
    EXPECT_EQ(run().console, unreadable(held));
    EXPECT_EQ(csv(), kEarlier);
    close(writer);
    expectIntact();
  }
  // Closed before the run: converted.
  EXPECT_EQ(run().console, kSuccess);
  EXPECT_TRUE(csv() == whole_);
}

// Runs the conversion in this process, ended by `signal` at its second
// write. A run that ends of itself leaves its status in `statusFile`: a
// memory checker may end the process with a status of its own.
void runUntilSignal(const std::vector<std::string>& arguments, int signal,
                    const std::string& statusFile) {
  const SeamedSystem seams(atPoint(TestSeam::write, 2, [signal] { kill(getpid(), signal); }));
  const int status = runInProcess(arguments, seams.calls()).status;
  writeFileBytes(statusFile, std::to_string(status));
}

// Runs runUntilSignal in a child process; returns how the child ended.
int interruptedRun(const std::vector<std::string>& arguments, int signal, bool ignored,
                   const std::string& statusFile) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // SIGQUIT and SIGXCPU would write a core file.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (ignored) ::signal(signal, SIG_IGN);
    runUntilSignal(arguments, signal, statusFile);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// Whether the system makes files of no name in `folder` (O_TMPFILE).
bool makesUnnamedFiles(const std::string& folder) {
#ifdef O_TMPFILE
  const int file = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (file < 0) return false;
  close(file);
  return access("/proc/self/fd", X_OK) == 0;
#else
  return false;
#endif
}

TEST_F(AtomicOutputTest, AnInterruptedRunLeavesTheEarlierOutput) {
  const std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + csvPath()};
  const std::string statusFile = folder_.file("status");
  // Every signal another program may send that ends a process by default
  // (of the real-time ones, the lowest two: a memory checker keeps the
  // highest for itself).
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGRTMIN, SIGRTMIN + 1}) {
    write("out.csv", kEarlier);
    const int status = interruptedRun(arguments, signal, false, statusFile);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(csv(), kEarlier) << signal;
    expectIntact();
    // A new output: nothing at all.
    std::filesystem::remove(csvPath());
    interruptedRun(arguments, signal, false, statusFile);
    EXPECT_FALSE(std::filesystem::exists(csvPath())) << signal;
    expectIntact();
  }

  // A signal ignored from the start (nohup) stays ignored.
  write("out.csv", kEarlier);
  const int ignored = interruptedRun(arguments, SIGHUP, true, statusFile);
  EXPECT_TRUE(WIFEXITED(ignored));
  EXPECT_EQ(readFileBytes(statusFile), "0");
  EXPECT_TRUE(csv() == whole_);
  expectIntact();

  // SIGKILL cannot be caught. Killed while it writes, a run whose file has
  // no name yet leaves nothing; a file with its name (elsewhere, or at the
  // end) stays beside the earlier output, named so that it says what it
  // is, and the next run on that output removes it.
  const bool unnamed = makesUnnamedFiles(folder_.path());
  const struct {
    TestSeam point;
    int count;
    std::string written;
  } kills[] = {{TestSeam::write, 2, whole_.substr(0, 65536)}, {TestSeam::beforeRename, 1, whole_}};
  for (const auto& k : kills) {
    write("out.csv", kEarlier);
    const pid_t child = fork();
    if (child == 0) {
      const SeamedSystem seams(atPoint(k.point, k.count, [] { kill(getpid(), SIGKILL); }));
      _exit(runInProcess(arguments, seams.calls()).status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(csv(), kEarlier);
    const std::vector<std::string> left = temporaryOutputFiles(folder_.path());
    if (unnamed && k.point == TestSeam::write) {
      EXPECT_EQ(left, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(left.size(), 1u) << testSeamName(k.point);
    const std::string named = folder_.file(".out.csv.tavik2csv-" + std::to_string(child) + "-");
    EXPECT_EQ(left[0].compare(0, named.size(), named), 0) << left[0];
    EXPECT_TRUE(readFileBytes(left[0]) == k.written) << testSeamName(k.point);
    EXPECT_EQ(run().console, kSuccess);
    EXPECT_TRUE(csv() == whole_);
    expectIntact();
  }
}

TEST_F(AtomicOutputTest, OnlyProvablyStaleLeftoversAreRemoved) {
  // Files named as a run names its temporary file for this output. A run
  // under way holds a lock on its own; one it has just created is empty.
  const std::string prefix = folder_.file(".out.csv.tavik2csv-");
  struct Case {
    std::string name;
    std::string bytes;
    bool locked;
    bool removed;
  };
  const Case cases[] = {
      {prefix + "77-0123456789ab.tmp", kEarlier, false, true},
      {folder_.file(".tavik2csv-78-00000000beef.tmp"), kEarlier, false, true},
      {prefix + "79-0123456789ac.tmp", kEarlier, true, false},
      {prefix + "80-0123456789ad.tmp", "", false, false},
      // Not of this output, or not of this naming.
      {folder_.file(".other.csv.tavik2csv-81-0123456789ae.tmp"), kEarlier, false, false},
      {prefix + "82.tmp", kEarlier, false, false},
      {prefix + "83-0123456789AF.tmp", kEarlier, false, false},
  };
  std::vector<int> locks;
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFileBytes(c.name, c.bytes));
    if (!c.locked) continue;
    const int held = open(c.name.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
    locks.push_back(held);
  }
  EXPECT_EQ(run().console, kSuccess);
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
    if (!c.removed) {
      EXPECT_EQ(readFileBytes(c.name), c.bytes) << c.name;
    }
    std::filesystem::remove(c.name);
  }
  for (const int held : locks) close(held);
  EXPECT_TRUE(csv() == whole_);
  expectIntact();
}

TEST_F(AtomicOutputTest, LeftoversAmongManyFilesAreAllFound) {
  // A folder that the system lists in many reads (a Palm Desktop backup
  // folder holds hundreds of files): every stale leftover is found,
  // whichever read brings it, and nothing else is touched.
  std::vector<std::string> others;
  std::vector<std::string> leftovers;
  for (int i = 0; i < 400; ++i) {
    others.push_back(folder_.file("Backup of another application " + std::to_string(i) + ".PDB"));
    ASSERT_TRUE(writeFileBytes(others.back(), kEarlier));
  }
  for (int i = 0; i < 20; ++i) {
    char random[16];
    std::snprintf(random, sizeof random, "%012x", 0xabc000 + i);
    leftovers.push_back(
        folder_.file(".out.csv.tavik2csv-" + std::to_string(100 + i) + "-" + random + ".tmp"));
    ASSERT_TRUE(writeFileBytes(leftovers.back(), kEarlier));
  }
  EXPECT_EQ(run().console, kSuccess);
  for (const std::string& leftover : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
  }
  for (const std::string& other : others) {
    EXPECT_EQ(readFileBytes(other), kEarlier) << other;
    std::filesystem::remove(other);
  }
  EXPECT_TRUE(csv() == whole_);
  expectIntact();
}

TEST_F(AtomicOutputTest, AsTheFirstProcessOfAPidNamespaceAnInterruptionStillEndsTheRun) {
  // As PID 1 (a container's program, `docker stop`), a signal left to its
  // default action is dropped by the system: the run ends all the same,
  // after removing its file, with the status a shell gives that signal.
  // valgrind, as the first process of a namespace, ends it its own way.
  const char* preloaded = std::getenv("LD_PRELOAD");
  if (preloaded != nullptr && std::strstr(preloaded, "vgpreload") != nullptr) {
    GTEST_SKIP() << "under valgrind";
  }
  const std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + csvPath()};
  const std::string statusFile = folder_.file("status");
  write("out.csv", kEarlier);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWPID) != 0) _exit(100);
    const pid_t first = fork();
    if (first == 0) {
      runUntilSignal(arguments, SIGTERM, statusFile);
      _exit(0);
    }
    int status = 0;
    waitpid(first, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no new PID namespace for this user";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(statusFile));
  EXPECT_EQ(csv(), kEarlier);
  expectIntact();
}

TEST_F(AtomicOutputTest, TheTemporaryFileSwappedBeforeTheRenameIsNeverPutInPlace) {
  // The finished file's name taken over, just before the rename, by a link
  // to the trips or another name of them: what would come into the
  // output's place is not the run's file, so the earlier file goes back
  // (or the place stays empty) and the run says it could not write.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> put;
  };
  const Case cases[] = {
      {"a symbolic link",
       [](const std::string& at) { std::filesystem::create_symlink(kDatabaseFiles[kTrip], at); }},
      {"a hard link",
       [&](const std::string& at) { std::filesystem::create_hard_link(path(kTrip), at); }},
  };
  for (const Case& c : cases) {
    for (const bool earlier : {true, false}) {
      if (earlier) {
        write("out.csv", kEarlier);
      } else {
        std::filesystem::remove(csvPath());
      }
      const TestSeamHook swap = atPoint(TestSeam::beforeRename, 1, [&] {
        const std::vector<std::string> named = temporaryOutputFiles(folder_.path());
        ASSERT_EQ(named.size(), 1u);
        std::filesystem::remove(named[0]);
        c.put(named[0]);
      });
      EXPECT_EQ(run({}, swap).console, kCannotWrite) << c.what;
      EXPECT_FALSE(std::filesystem::is_symlink(csvPath())) << c.what;
      if (earlier) {
        EXPECT_EQ(csv(), kEarlier) << c.what;
      } else {
        EXPECT_FALSE(std::filesystem::exists(csvPath())) << c.what;
      }
      expectIntact();
      EXPECT_EQ(std::filesystem::hard_link_count(path(kTrip)), 1u) << c.what;
    }
  }
}

TEST_F(AtomicOutputTest, AWriteThatFailsLeavesTheEarlierOutput) {
  // The first, the second or the last block, once or for good (a disk
  // that stays full): the temporary file goes, and the earlier output
  // stays; where there was none, none appears.
  for (const char* format : {"-f:sjis", "-f:utf8"}) {
    for (const int failingWrite : {1, 2, 4}) {
      for (const bool forGood : {false, true}) {
        const std::string what = std::string(format) + " write " + std::to_string(failingWrite);
        int writes = 0;
        const TestSeamHook failing = [&](TestSeam point, int) {
          return point == TestSeam::write &&
                 (forGood ? ++writes >= failingWrite : ++writes == failingWrite);
        };
        write("out.csv", kEarlier);
        EXPECT_EQ(run({format}, failing).console, kCannotWrite) << what;
        EXPECT_EQ(csv(), kEarlier) << what;
        std::filesystem::remove(csvPath());
        writes = 0;
        EXPECT_EQ(run({format}, failing).console, kCannotWrite) << what;
        EXPECT_FALSE(std::filesystem::exists(csvPath())) << what;
        expectIntact();
      }
    }
  }
}

TEST_F(AtomicOutputTest, ANamedPipeIsWrittenStraightAndNeverReopened) {
  // The reader takes a few bytes and goes away: the run's next write
  // fails, and the run ends with the message instead of waiting on a
  // pipe opened again.
  const std::string pipe = folder_.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::FILE* file = std::fopen(pipe.c_str(), "rb");
    if (file == nullptr) return;
    char bytes[70];
    received.assign(bytes, std::fread(bytes, 1, sizeof bytes, file));
    std::fclose(file);
  });
  const RunResult result = run({"-o:" + pipe});
  reader.join();
  EXPECT_EQ(result.console, kCannotWrite);
  EXPECT_EQ(received, sjisHeaderLine());
  struct stat status;
  ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  expectIntact();

  // A device: written straight, nothing created beside it.
  EXPECT_EQ(run({"-o:/dev/null"}).console, kSuccess);
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    EXPECT_FALSE(isTemporaryOutputName(entry.path().filename().string())) << entry.path();
  }
}

TEST_F(AtomicOutputTest, ANamedPipeSwappedForALinkIsNeverOpenedThroughIt) {
  // Found a pipe, then made a link to the trips before the run opens it:
  // the run opens the pipe it found or nothing, never the trips, not even
  // for a moment (a program that opens a file for writing and closes it
  // tells whoever watches it that it was written).
  const std::string pipe = folder_.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, path(kTrip).c_str(), IN_OPEN | IN_CLOSE_WRITE), 0);
  const TestSeamHook swap = atPoint(TestSeam::outputFound, 1, [&] {
    std::filesystem::remove(pipe);
    std::filesystem::create_symlink(kDatabaseFiles[kTrip], pipe);
  });
  EXPECT_EQ(run({"-o:" + pipe}, swap).console, kCannotCreate);
  // The guard and the run read the trips, and open them for reading only.
  alignas(inotify_event) char events[4096];
  const ssize_t length = read(watch, events, sizeof events);
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    EXPECT_EQ(event->mask & IN_CLOSE_WRITE, 0u);
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  close(watch);
  EXPECT_TRUE(std::filesystem::is_symlink(pipe));
  std::filesystem::remove(pipe);
  expectIntact();
}

// The file's identity, its links and its permission bits.
struct FileLook {
  ino_t inode;
  nlink_t links;
  mode_t bits;
};
FileLook lookAt(const std::string& path) {
  struct stat status = {};
  stat(path.c_str(), &status);
  return {status.st_ino, status.st_nlink, status.st_mode & 07777};
}

// An extended attribute's value, or "<none>".
std::string attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(length));
}

// A POSIX ACL as the system stores it: the owner, `user` and the group
// read and write, others nothing.
std::string aclGivingUser(std::uint32_t user) {
  std::string acl;
  auto add32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) acl += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    add32(static_cast<std::uint32_t>(tag) | static_cast<std::uint32_t>(permissions) << 16);
    add32(id);
  };
  add32(2);                    // the format's version
  entry(0x01, 6, 0xFFFFFFFF);  // the owner
  entry(0x02, 6, user);        // one named user
  entry(0x04, 4, 0xFFFFFFFF);  // the owning group
  entry(0x10, 6, 0xFFFFFFFF);  // the mask
  entry(0x20, 0, 0xFFFFFFFF);  // others
  return acl;
}

TEST_F(AtomicOutputTest, AReplacedOutputKeepsItsAttributesAndAcl) {
  // A user's note and an ACL that gives one more user the file: the new
  // file takes both, and the mask stays the group's bits, so no one gets
  // more than before and the named user keeps the file.
  write("out.csv", kEarlier);
  const std::string acl = aclGivingUser(4242);
  if (setxattr(csvPath().c_str(), "user.note", "trip of May", 11, 0) != 0 ||
      setxattr(csvPath().c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no attributes or ACLs";
  }
  const FileLook before = lookAt(csvPath());
  EXPECT_EQ(run().console, kSuccess);
  EXPECT_TRUE(csv() == whole_);
  const FileLook after = lookAt(csvPath());
  EXPECT_NE(after.inode, before.inode) << "replaced, not written in place";
  EXPECT_EQ(after.bits, before.bits);
  EXPECT_EQ(attribute(csvPath(), "user.note"), "trip of May");
  EXPECT_EQ(attribute(csvPath(), "system.posix_acl_access"), acl);
  expectIntact();
}

TEST_F(AtomicOutputTest, AReplacedOutputKeepsItsOwnerAndGroup) {
  // Another user's file, which only the administrator may replace by one
  // of the same owner and group.
  if (geteuid() != 0) GTEST_SKIP() << "only the administrator gives a file away";
  write("out.csv", kEarlier);
  ASSERT_EQ(chown(csvPath().c_str(), 4242, 4343), 0);
  const FileLook before = lookAt(csvPath());
  EXPECT_EQ(run().console, kSuccess);
  EXPECT_TRUE(csv() == whole_);
  struct stat after = {};
  ASSERT_EQ(stat(csvPath().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.inode) << "replaced, not written in place";
  EXPECT_EQ(after.st_uid, 4242u);
  EXPECT_EQ(after.st_gid, 4343u);
  EXPECT_EQ(after.st_mode & 07777, before.bits);
  expectIntact();
}

TEST_F(AtomicOutputTest, AnOutputWithAnotherLinkIsWrittenInPlace) {
  // A rename would break the link: the file itself is written, and only
  // once the whole output is ready, so a failed or interrupted run leaves
  // it as it was.
  const std::string other = folder_.file("other name.csv");
  write("out.csv", kEarlier);
  std::filesystem::create_hard_link(csvPath(), other);
  const FileLook before = lookAt(csvPath());
  const std::string small = folder_.file("small");
  ASSERT_TRUE(writeDatabaseSet(small, listsOf(databases_)));
  int writes = 0;
  const TestSeamHook failing = [&](TestSeam point, int) {
    return point == TestSeam::write && ++writes == 3;
  };
  EXPECT_EQ(run({}, failing).console, kCannotWrite);
  EXPECT_EQ(csv(), kEarlier);
  EXPECT_EQ(run({"-i:" + small}).console, cannotOpen(kTrip));
  EXPECT_EQ(csv(), kEarlier);
  const std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + csvPath()};
  interruptedRun(arguments, SIGTERM, false, folder_.file("status"));
  EXPECT_EQ(csv(), kEarlier);
  EXPECT_EQ(run().console, kSuccess);
  EXPECT_TRUE(csv() == whole_);
  EXPECT_TRUE(readFileBytes(other) == whole_);
  const FileLook after = lookAt(csvPath());
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(after.links, 2u);
  // Shorter than the earlier file: cut to its own length.
  ASSERT_TRUE(writeFileBytes(small + "/" + kDatabaseFiles[kTrip], tripDatabase({})));
  EXPECT_EQ(run({"-i:" + small}).console, kSuccess);
  EXPECT_EQ(csv(), sjisHeaderLine());
  EXPECT_EQ(readFileBytes(other), sjisHeaderLine());
  EXPECT_EQ(lookAt(csvPath()).inode, before.inode);
  std::filesystem::remove(other);
  std::filesystem::remove_all(small);
  expectIntact();
}

TEST_F(AtomicOutputTest, AFileMountedInTheOutputsPlaceIsWrittenInPlace) {
  // As a container's volume of one file (docker -v host.csv:/data/out.csv):
  // no rename can replace it, so it is written in place.
  const std::string host = folder_.file("host.csv");
  ASSERT_TRUE(writeFileBytes(host, kEarlier));
  write("out.csv", "");
  const std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + csvPath()};
  const std::string statusFile = folder_.file("status");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(host.c_str(), csvPath().c_str(), nullptr, MS_BIND, nullptr) != 0) {
      _exit(100);
    }
    writeFileBytes(statusFile, runInProcess(arguments).console);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no mount namespace for this user";
  EXPECT_EQ(readFileBytes(statusFile), kSuccess);
  EXPECT_TRUE(readFileBytes(host) == whole_);
  std::filesystem::remove(host);
  std::filesystem::remove(statusFile);
  expectIntact();
}

TEST_F(AtomicOutputTest, AReplacedOutputKeepsItsPermissionBits) {
  // Under the usual umask: bits a new file gets as made, and bits the
  // umask takes from it (group and others' write), which must be given.
  const mode_t usual = umask(022);
  for (const std::filesystem::perms bits :
       {std::filesystem::perms(0640), std::filesystem::perms(0604), std::filesystem::perms(0755),
        std::filesystem::perms(0666), std::filesystem::perms(0620)}) {
    write("out.csv", kEarlier);
    std::filesystem::permissions(csvPath(), bits);
    const FileLook before = lookAt(csvPath());
    EXPECT_EQ(run().console, kSuccess);
    EXPECT_EQ(std::filesystem::status(csvPath()).permissions(), bits);
    EXPECT_NE(lookAt(csvPath()).inode, before.inode) << "replaced, not written in place";
  }
  umask(usual);
  // A new file takes the usual bits for a new file, less the umask.
  std::filesystem::remove(csvPath());
  const mode_t earlier = umask(027);
  EXPECT_EQ(run().console, kSuccess);
  umask(earlier);
  EXPECT_EQ(std::filesystem::status(csvPath()).permissions(), std::filesystem::perms(0640));
  expectIntact();
}

TEST_F(AtomicOutputTest, TheSameFilesGiveTheSameMessageRunAfterRun) {
  // Database paths the system says nothing about: checked before the
  // output is created, so a second run does not meet the first one's file.
  std::string longFolder = folder_.path();
  while (longFolder.size() < 4090) longFolder += "/" + std::string(100, 'f');
  longFolder.resize(4090);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;
  };
  std::filesystem::create_directories(longFolder);
  const std::string payments = path(kPayment);
  std::filesystem::rename(payments, folder_.file("payments"));
  std::filesystem::create_symlink(kDatabaseFiles[kPayment], payments);
  const Case cases[] = {
      {"a loop of links", {}, cannotOpen(kPayment)},
      {"a 4090-byte folder", {"-i:" + longFolder}, cannotOpen(kMeans)},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(csvPath());
    EXPECT_EQ(run(c.arguments).console, c.message) << c.what;
    EXPECT_FALSE(std::filesystem::exists(csvPath())) << c.what;
    EXPECT_EQ(run(c.arguments).console, c.message) << c.what;
    write("out.csv", kEarlier);
    EXPECT_EQ(run(c.arguments).console, c.message) << c.what;
    EXPECT_EQ(csv(), kEarlier) << c.what;
  }
  std::filesystem::remove(payments);
  std::filesystem::rename(folder_.file("payments"), payments);
  expectIntact();

  // A folder the user may not enter (the system's administrator may).
  if (geteuid() == 0) return;
  std::filesystem::create_directory(folder_.file("closed"));
  std::filesystem::permissions(folder_.file("closed"), std::filesystem::perms::none);
  std::filesystem::remove(csvPath());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(run({"-i:" + folder_.file("closed")}).console, cannotOpen(kMeans));
    EXPECT_FALSE(std::filesystem::exists(csvPath()));
  }
  std::filesystem::permissions(folder_.file("closed"), std::filesystem::perms::owner_all);
}

}  // namespace
