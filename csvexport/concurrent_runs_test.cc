// The races of atomic_output_test.cc, left to chance: the program itself,
// run again and again while other programs and threads work on the same
// files, or interrupted at a random moment. TAVIK2CSV_RACE_ROUNDS rounds
// of each (20 unless set; CI's races stage runs many more). After every
// round the databases are as they were, the output is a whole file or the
// earlier output, and no temporary file is left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/database_set.h"
#include "testing/expected_messages.h"
#include "testing/file_bytes.h"
#include "testing/scratch_folder.h"
#include "testing/temporary_files.h"

namespace {

const std::string kEarlier = "the earlier output\r\n";

int rounds() {
  const char* text = std::getenv("TAVIK2CSV_RACE_ROUNDS");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 20;
}

// The program started with `arguments`, its message going to `console`.
pid_t startProgram(const std::vector<std::string>& arguments, const std::string& console) {
  std::vector<std::string> all = {TAVIK2CSV_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : all) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  // The child's freopen would write out what this process still buffers.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // SIGQUIT and SIGXCPU would write a core file.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (std::freopen(console.c_str(), "wb", stdout) == nullptr) _exit(127);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  return child;
}

// The exit status, or minus the signal that ended the program.
int waitForProgram(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class ConcurrentRunsTest : public testing::Test {
 protected:
  ConcurrentRunsTest() {
    const std::string command = "'" MAKE_EXAMPLES_BINARY "' --largest '" + folder_.path() + "'";
    EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0);
    databases_ = readDatabaseSet(folder_.path());
    whole_ = convert({});
    wholeUtf8_ = convert({"-f:utf8"});
  }

  std::string convert(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"-i:" + folder_.path(), "-o:" + folder_.file("once.csv")};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    EXPECT_EQ(waitForProgram(startProgram(arguments, folder_.file("console"))), 0);
    const std::string csv = readFileBytes(folder_.file("once.csv"));
    std::filesystem::remove(folder_.file("once.csv"));
    return csv;
  }

  std::vector<std::string> arguments(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> all = {"-i:" + folder_.path(), "-o:" + csvPath()};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }

  std::string csvPath() const { return folder_.file("out.csv"); }
  std::string csv() const { return readFileBytes(csvPath()); }
  std::string path(DatabaseIndex database) const { return folder_.file(kDatabaseFiles[database]); }
  std::string console(const char* name = "console") const {
    return readFileBytes(folder_.file(name));
  }

  // What holds after every round; true when it held.
  bool intact(int round) {
    const bool databases = readDatabaseSet(folder_.path()).files == databases_.files;
    const bool clean = temporaryOutputFiles(folder_.path()).empty();
    EXPECT_TRUE(databases) << "a database changed in round " << round;
    EXPECT_TRUE(clean) << "a temporary file left in round " << round;
    return databases && clean;
  }

  ScratchFolder folder_;
  DatabaseSet databases_;
  std::string whole_;
  std::string wholeUtf8_;
};

TEST_F(ConcurrentRunsTest, TheOutputSwappedForALinkToADatabaseOverAndOver) {
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    std::error_code ignored;
    while (!stop) {
      std::filesystem::remove(csvPath(), ignored);
      std::filesystem::create_symlink(kDatabaseFiles[kTrip], csvPath(), ignored);
      std::filesystem::remove(csvPath(), ignored);
      writeFileBytes(csvPath(), kEarlier);
    }
  });
  int succeeded = 0;
  for (int round = 0; round < rounds(); ++round) {
    const int status = waitForProgram(startProgram(arguments(), folder_.file("console")));
    const std::string message = console();
    // A link found when the run looks is refused; one put in the place
    // right after the rename makes the run put the earlier file back and
    // say it could not write.
    EXPECT_TRUE((status == 0 && message == kSuccess) ||
                (status == 255 && (message == kCannotCreate || message == kCannotWrite)))
        << round << ": " << status;
    if (status == 0) ++succeeded;
    if (!intact(round)) break;
  }
  stop = true;
  swapper.join();
  if (!std::filesystem::is_symlink(csvPath())) {
    const std::string last = csv();
    EXPECT_TRUE(last == whole_ || last == kEarlier);
  }
  std::printf("%d of %d runs succeeded\n", succeeded, rounds());
}

TEST_F(ConcurrentRunsTest, TwoProgramsWritingOneOutputAtOnce) {
  ASSERT_TRUE(writeDatabaseSet(folder_.file("broken"), listsOf(databases_)));
  const std::vector<std::string> refused = {"-i:" + folder_.file("broken"), "-o:" + csvPath()};
  for (int round = 0; round < rounds(); ++round) {
    writeFileBytes(csvPath(), kEarlier);
    const bool withRefused = round % 2 == 1;
    const pid_t first = startProgram(arguments(), folder_.file("console"));
    const pid_t second =
        startProgram(withRefused ? refused : arguments({"-f:utf8"}), folder_.file("console2"));
    EXPECT_EQ(waitForProgram(first), 0) << round;
    EXPECT_EQ(waitForProgram(second), withRefused ? 255 : 0) << round;
    const std::string last = csv();
    EXPECT_TRUE(last == whole_ || (withRefused ? last == kEarlier : last == wholeUtf8_))
        << round << ": " << last.size() << " bytes";
    if (!intact(round)) break;
  }
}

// Writes `bytes` over the file at `path` from its start, without cutting
// it short first.
void overwriteInPlace(const std::string& path, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Another version of a database of the same length and layout: every
// printable byte after the record list changed, every zero byte kept.
std::string otherVersion(const std::string& database) {
  std::string other = database;
  const auto count = static_cast<std::size_t>((static_cast<unsigned char>(other[76]) << 8) |
                                              static_cast<unsigned char>(other[77]));
  for (std::size_t at = 78 + 8 * count; at < other.size(); ++at) {
    if (other[at] > 0x20 && other[at] < 0x7E) other[at] = static_cast<char>(other[at] ^ 1);
  }
  return other;
}

TEST_F(ConcurrentRunsTest, ADatabaseRewrittenWhileRunsReadIt) {
  // The trips rewritten in place, alternately in two versions; a list cut
  // short and written again with the same bytes, as an editor saves it.
  // A run gives one version's whole file, or refuses the database.
  const std::string trips = *databases_.files[kTrip];
  const std::string otherTrips = otherVersion(trips);
  ASSERT_TRUE(writeDatabaseSet(folder_.file("other"), listsOf(databases_)));
  ASSERT_TRUE(
      writeFileBytes(folder_.file(std::string("other/") + kDatabaseFiles[kTrip]), otherTrips));
  const std::vector<std::string> other = {"-i:" + folder_.file("other"),
                                          "-o:" + folder_.file("other.csv")};
  ASSERT_EQ(waitForProgram(startProgram(other, folder_.file("console"))), 0);
  const std::string wholeOther = readFileBytes(folder_.file("other.csv"));
  ASSERT_NE(wholeOther, whole_);

  struct Case {
    DatabaseIndex database;
    std::function<void()> rewrite;
    std::vector<std::string> wholeFiles;
  };
  const std::string tripsPath = path(kTrip);
  const std::string meansPath = path(kMeans);
  const Case cases[] = {
      {kTrip,
       [&] {
         overwriteInPlace(tripsPath, otherTrips);
         overwriteInPlace(tripsPath, trips);
       },
       {whole_, wholeOther}},
      {kMeans, [&] { writeFileBytes(meansPath, *databases_.files[kMeans]); }, {whole_}},
  };
  for (const Case& c : cases) {
    const std::string refusal = unreadable(c.database);
    std::atomic<bool> stop{false};
    // With pauses between, so that some runs fall between two rewrites.
    std::thread rewriter([&] {
      while (!stop) {
        c.rewrite();
        usleep(500);
      }
    });
    int refused = 0;
    for (int round = 0; round < rounds(); ++round) {
      const std::string before = csv();
      const int status = waitForProgram(startProgram(arguments(), folder_.file("console")));
      const std::string last = csv();
      if (status == 0) {
        EXPECT_TRUE(last == c.wholeFiles[0] || last == c.wholeFiles.back())
            << round << ": a file of no version, " << last.size() << " bytes";
      } else {
        ++refused;
        EXPECT_EQ(console(), refusal) << round;
        EXPECT_TRUE(last == before) << round << ": a refused run changed the file";
      }
      EXPECT_TRUE(temporaryOutputFiles(folder_.path()).empty()) << round;
    }
    stop = true;
    rewriter.join();
    std::printf("%s: %d of %d runs refused it\n", kDatabaseFiles[c.database], refused, rounds());
    ASSERT_TRUE(writeFileBytes(tripsPath, trips));
    std::filesystem::remove(folder_.file("other.csv"));
    std::filesystem::remove_all(folder_.file("other"));
  }
  intact(0);
}

TEST_F(ConcurrentRunsTest, InterruptedAtARandomMoment) {
  std::mt19937 random(19);
  std::uniform_int_distribution<int> delay(0, 2500);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};
  constexpr int kSignals = sizeof signals / sizeof signals[0];
  for (int round = 0; round < rounds(); ++round) {
    writeFileBytes(csvPath(), kEarlier);
    const pid_t child = startProgram(arguments(), folder_.file("console"));
    usleep(static_cast<useconds_t>(delay(random)));
    const int signal = signals[round % kSignals];
    kill(child, signal);
    const int status = waitForProgram(child);
    EXPECT_TRUE(status == 0 || status == -signal) << round << ": " << status;
    const std::string last = csv();
    EXPECT_TRUE(last == whole_ || (status != 0 && last == kEarlier))
        << round << ": " << last.size() << " bytes";
    if (!intact(round)) break;
  }
}

TEST_F(ConcurrentRunsTest, KilledOutrightAtARandomMomentThenRunAgain) {
  // SIGKILL cannot be caught: whatever a killed run leaves, the next run on
  // the output succeeds and leaves nothing beside it.
  std::mt19937 random(23);
  std::uniform_int_distribution<int> delay(0, 2500);
  for (int round = 0; round < rounds(); ++round) {
    writeFileBytes(csvPath(), kEarlier);
    const pid_t child = startProgram(arguments(), folder_.file("console"));
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    const int status = waitForProgram(child);
    const std::string last = csv();
    EXPECT_TRUE(last == whole_ || (status != 0 && last == kEarlier))
        << round << ": " << last.size() << " bytes";
    EXPECT_EQ(waitForProgram(startProgram(arguments(), folder_.file("console"))), 0) << round;
    EXPECT_TRUE(csv() == whole_) << round;
    if (!intact(round)) break;
  }
}

TEST_F(ConcurrentRunsTest, TheTemporaryFileSwappedForALinkOverAndOver) {
  // Every temporary file that shows beside the output replaced by a link
  // to the trips: the output's place never keeps the link, and a run that
  // would have put it there says it could not write. The earlier file goes
  // back, unless the swapper took it too, from under the temporary name
  // it had for a moment: then the place is left empty.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    std::error_code ignored;
    while (!stop) {
      for (const std::string& path : temporaryOutputFiles(folder_.path())) {
        std::filesystem::remove(path, ignored);
        std::filesystem::create_symlink(kDatabaseFiles[kTrip], path, ignored);
      }
    }
  });
  int succeeded = 0;
  for (int round = 0; round < rounds(); ++round) {
    writeFileBytes(csvPath(), kEarlier);
    const int status = waitForProgram(startProgram(arguments(), folder_.file("console")));
    EXPECT_TRUE((status == 0 && console() == kSuccess) ||
                (status == 255 && console() == kCannotWrite))
        << round << ": " << status;
    EXPECT_FALSE(std::filesystem::is_symlink(csvPath())) << round;
    const std::string last = csv();
    const bool empty = !std::filesystem::exists(csvPath());
    EXPECT_TRUE(status == 0 ? last == whole_ : (last == kEarlier || empty))
        << round << ": " << last.size() << " bytes";
    if (status == 0) ++succeeded;
    EXPECT_EQ(readDatabaseSet(folder_.path()).files, databases_.files) << round;
  }
  stop = true;
  swapper.join();
  // The swapper's last links are its own leftovers.
  for (const std::string& path : temporaryOutputFiles(folder_.path())) {
    std::filesystem::remove(path);
  }
  intact(0);
  std::printf("%d of %d runs succeeded\n", succeeded, rounds());
}

TEST_F(ConcurrentRunsTest, ASetReplacedFileByFileWhileRunsReadIt) {
  // A sync that puts new copies of the lists in place one by one, by
  // rename: a run gives the whole file, or refuses the first database
  // whose path led elsewhere by the end.
  std::atomic<bool> stop{false};
  std::thread sync([&] {
    while (!stop) {
      for (const DatabaseIndex list : {kMeans, kPayment, kCategory}) {
        writeFileBytes(path(list) + ".new", *databases_.files[list]);
        std::filesystem::rename(path(list) + ".new", path(list));
      }
      usleep(300);
    }
  });
  int refused = 0;
  for (int round = 0; round < rounds(); ++round) {
    writeFileBytes(csvPath(), kEarlier);
    const int status = waitForProgram(startProgram(arguments(), folder_.file("console")));
    const std::string message = console();
    if (status == 0) {
      EXPECT_TRUE(csv() == whole_) << round;
      continue;
    }
    ++refused;
    EXPECT_TRUE(message == unreadable(kMeans) || message == unreadable(kPayment) ||
                message == unreadable(kCategory))
        << round << ": " << status;
    EXPECT_EQ(csv(), kEarlier) << round;
  }
  stop = true;
  sync.join();
  for (const DatabaseIndex list : {kMeans, kPayment, kCategory}) {
    std::filesystem::remove(path(list) + ".new");
  }
  intact(0);
  std::printf("%d of %d runs refused the set\n", refused, rounds());
}

}  // namespace
