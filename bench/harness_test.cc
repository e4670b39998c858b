// Runs the harness itself on small shell commands.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bench/program_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_folder.h"

namespace {

const std::string kHarness = HARNESS_BINARY;

// The report's line for `name`, split into its columns.
std::vector<std::string> reportLine(const std::string& report, const std::string& name) {
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> columns;
    std::string word;
    while (words >> word) columns.push_back(word);
    if (!columns.empty() && columns[0] == name) return columns;
  }
  return {};
}

TEST(HarnessTest, ReportsEveryCommandAgainstItsReference) {
  ScratchFolder folder;
  const ProgramRun run = runProgram(kHarness +
                                        " --rounds=20 --warmup=2"
                                        " -- quick true"
                                        " -- slow --against=quick sleep 0.002"
                                        " -- other --against=slow true",
                                    folder.path());
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_NE(run.standardOutput.find("20 rounds after 2 warm-up rounds, on CPU "), std::string::npos)
      << run.standardOutput;
  // name, median_us, ratio, ratio_q1, ratio_q3, against, peak_kib, exact_kib
  const std::vector<std::string> quick = reportLine(run.standardOutput, "quick");
  const std::vector<std::string> slow = reportLine(run.standardOutput, "slow");
  const std::vector<std::string> other = reportLine(run.standardOutput, "other");
  ASSERT_EQ(quick.size(), 8u) << run.standardOutput;
  ASSERT_EQ(slow.size(), 8u) << run.standardOutput;
  ASSERT_EQ(other.size(), 8u) << run.standardOutput;
  EXPECT_EQ(quick[2], "-");
  EXPECT_EQ(quick[5], "-");
  EXPECT_EQ(slow[5], "quick");
  EXPECT_EQ(other[5], "slow");
  // The sleep takes at least 2 ms; the ratios are the right way round.
  EXPECT_GE(std::stod(slow[1]), 2000.0);
  EXPECT_LT(std::stod(quick[1]), std::stod(slow[1]));
  EXPECT_GT(std::stod(slow[2]), 1.0);
  EXPECT_LT(std::stod(other[2]), 1.0);
  EXPECT_LE(std::stod(slow[3]), std::stod(slow[2]));
  EXPECT_LE(std::stod(slow[2]), std::stod(slow[4]));
}

// The exact peak is read at the program's exit, its memory whole, in KiB:
// dd with a 16 MiB buffer, which its read from /dev/zero fills, peaks 16
// MiB above dd with a buffer of one byte. Give or take 256 KiB: one dd's
// peak moves by up to about 110 KiB from run to run (the library pages the
// system maps around each fault, where the memory lands), and a reading
// taken at the exec's stop, or in pages, would be off by megabytes.
TEST(HarnessTest, MeasuresThePeakMemoryExactly) {
  ScratchFolder folder;
  const ProgramRun run = runProgram(kHarness +
                                        " --rounds=3 --warmup=1"
                                        " -- small dd if=/dev/zero of=/dev/null bs=1 count=1"
                                        " -- large dd if=/dev/zero of=/dev/null bs=16M count=1",
                                    folder.path());
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::vector<std::string> small = reportLine(run.standardOutput, "small");
  const std::vector<std::string> large = reportLine(run.standardOutput, "large");
  ASSERT_EQ(small.size(), 8u) << run.standardOutput;
  ASSERT_EQ(large.size(), 8u) << run.standardOutput;
  if (small[7] == "-") GTEST_SKIP() << "this system refuses ptrace";
  const long more = std::stol(large[7]) - std::stol(small[7]);
  EXPECT_GE(more, 16384 - 256) << run.standardOutput;
  EXPECT_LE(more, 16384 + 256) << run.standardOutput;
}

// cat's output file is emptied before cat runs, in every round.
TEST(HarnessTest, GivesTheOutputFileEmptiedAsStandardOutput) {
  ScratchFolder folder;
  writeFileBytes(folder.file("in"), "four databases");
  writeFileBytes(folder.file("out"), std::string(50000, 'x'));
  const ProgramRun run =
      runProgram(kHarness + " --rounds=3 --warmup=1 -- copy --stdout=" + folder.file("out") +
                     " cat " + folder.file("in") + " -- quiet cat " + folder.file("in"),
                 folder.path());
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(readFileBytes(folder.file("out")), "four databases");
  // Without --stdout the output goes nowhere, not to the harness's own.
  EXPECT_EQ(run.standardOutput.find("four databases"), std::string::npos);
}

TEST(HarnessTest, StopsAtTheFirstFailingRun) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"-- fine true -- broken sh -c 'exit 3'", "broken exited with status 3 (warm-up round 1 of"},
      {"-- fine true -- killed sh -c 'kill -9 $$'", "killed was killed by signal 9"},
      {"-- fine true -- absent no-such-program-here", "absent: cannot find no-such-program-here"},
      {"-- fine true -- lost --stdout=/nonexistent/folder/out true",
       "lost cannot open its standard output: No such file or directory"},
      {"-- fine true -- plain /dev/null", "plain cannot start: Permission denied"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const ProgramRun run = runProgram(kHarness + " --rounds=5 " + c.command, folder.path());
    EXPECT_NE(run.exitStatus, 0) << c.command;
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardOutput.find("median_us"), std::string::npos) << run.standardOutput;
  }
}

TEST(HarnessTest, RefusesABadCommandLine) {
  ScratchFolder folder;
  const ProgramRun run = runProgram(kHarness + " --rounds=0 -- a true", folder.path());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("usage: harness"), std::string::npos);
}

}  // namespace
