// Runs the floor program itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/program_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_folder.h"

namespace {

// Distinct bytes in each file, so that a cycled output shows which were
// taken.
std::string pattern(std::size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 256) & 0xFF);
  }
  return bytes;
}

// The names in `folder`, sorted, but for runProgram's own files: what the
// floor left there.
std::vector<std::string> namesIn(const ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "run.stdout" && name != "run.stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

TEST(FloorTest, WritesExactlySizeBytesOfTheInputCycled) {
  struct Case {
    std::size_t firstLength;
    std::size_t secondLength;
    std::size_t size;
  };
  const std::size_t kBuffer = 64 * 1024;
  const Case cases[] = {
      {10, 5, 0},
      {10, 5, 7},
      {10, 5, 100},
      {10, 0, kBuffer + 3},
      {kBuffer - 1, 2, kBuffer},
      {200000, 150000, kBuffer - 1},
      {200000, 150000, 3 * kBuffer + 17},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const std::string first = pattern(c.firstLength, 1);
    const std::string second = pattern(c.secondLength, 2);
    writeFileBytes(folder.file("first"), first);
    writeFileBytes(folder.file("second"), second);
    const ProgramRun run = runProgram(std::string(FLOOR_BINARY) + " " + folder.file("out") + " " +
                                          std::to_string(c.size) + " " + folder.file("first") +
                                          " " + folder.file("second"),
                                      folder.path());
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string read = (first + second).substr(0, kBuffer);
    std::string expected;
    while (expected.size() < c.size) expected += read;
    expected.resize(c.size);
    const std::string out = readFileBytes(folder.file("out"));
    EXPECT_EQ(out.size(), c.size);
    EXPECT_TRUE(out == expected) << "size " << c.size;
    EXPECT_EQ(namesIn(folder), (Names{"first", "out", "second"})) << "size " << c.size;
  }
}

// A new file takes OUTPUT's name, as the converter's does for the
// benchmark's output (a file of one link): the earlier file, seen here
// through a second name, is not written in place.
TEST(FloorTest, ReplacesAnExistingOutputFileWithANewOne) {
  ScratchFolder folder;
  writeFileBytes(folder.file("in"), "abc");
  const std::string earlier(100000, 'x');
  writeFileBytes(folder.file("out"), earlier);
  ASSERT_EQ(link(folder.file("out").c_str(), folder.file("earlier").c_str()), 0);
  const ProgramRun run =
      runProgram(std::string(FLOOR_BINARY) + " " + folder.file("out") + " 4 " + folder.file("in"),
                 folder.path());
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(readFileBytes(folder.file("out")), "abca");
  EXPECT_TRUE(readFileBytes(folder.file("earlier")) == earlier);
  EXPECT_EQ(std::filesystem::hard_link_count(folder.file("earlier")), 1u);
  EXPECT_EQ(namesIn(folder), (Names{"earlier", "in", "out"}));
}

TEST(FloorTest, FailsOnAMissingDatabaseOrABadCommandLine) {
  ScratchFolder folder;
  writeFileBytes(folder.file("in"), "abc");
  const std::string floor = FLOOR_BINARY;
  const std::string out = folder.file("out");
  writeFileBytes(out, "earlier");
  const ProgramRun missing = runProgram(
      floor + " " + out + " 10 " + folder.file("in") + " " + folder.file("gone"), folder.path());
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.standardError.find("cannot open " + folder.file("gone")), std::string::npos)
      << missing.standardError;
  EXPECT_EQ(readFileBytes(out), "earlier");
  EXPECT_EQ(namesIn(folder), (Names{"in", "out"}));
  // A folder as OUTPUT is exchanged, cannot be removed, and is put back.
  std::filesystem::create_directory(folder.file("folder"));
  const ProgramRun intoFolder =
      runProgram(floor + " " + folder.file("folder") + " 10 " + folder.file("in"), folder.path());
  EXPECT_EQ(intoFolder.exitStatus, 1);
  EXPECT_NE(intoFolder.standardError.find("cannot replace"), std::string::npos)
      << intoFolder.standardError;
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("folder")));
  EXPECT_EQ(namesIn(folder), (Names{"folder", "in", "out"}));
  const ProgramRun noFolder =
      runProgram(floor + " " + folder.file("none/out") + " 10 " + folder.file("in"), folder.path());
  EXPECT_EQ(noFolder.exitStatus, 1);
  EXPECT_NE(noFolder.standardError.find("cannot create"), std::string::npos);
  for (const char* size : {"", "x", "-1", "12k", "99999999999999999999999"}) {
    const std::string sizeWord = *size == '\0' ? "''" : size;
    EXPECT_EQ(
        runProgram(floor + " " + out + " " + sizeWord + " " + folder.file("in"), folder.path())
            .exitStatus,
        2)
        << size;
  }
}

}  // namespace
