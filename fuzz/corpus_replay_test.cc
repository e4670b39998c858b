// Replays the fuzzing corpus and every minimised finding kept in
// fuzz/regressions through the same checks as the fuzz target, in both
// forms of the CSV file, also with the CSV file's writes failing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/conversion_check.h"
#include "testing/database_set.h"
#include "testing/file_bytes.h"
#include "testing/palm_database_builder.h"
#include "testing/scratch_folder.h"

namespace {

int replayFolder(const std::string& inputs) {
  ScratchFolder work;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inputs)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    const std::string bytes = readFileBytes(entry.path().string());
    const DatabaseSet set =
        splitDatabaseSet(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // As it is, then with the first write failing once and for good.
    for (const WriteFailure failure : {WriteFailure{0, false}, WriteFailure{1, false},
                                       WriteFailure{1, true}, WriteFailure{2, false}}) {
      for (const OutputFormat form : checkedFormats()) {
        EXPECT_EQ(convertAndCheck(set, work.path(), form, failure), "")
            << entry.path() << ", " << formatName(form) << ", write " << failure.at
            << (failure.lasting ? " failing for good" : " failing");
      }
    }
    ++replayed;
  }
  return replayed;
}

TEST(CorpusReplayTest, SeedsAndRegressionsKeepEveryPromise) {
  const int replayed = replayFolder(FUZZ_DIR "/corpus") + replayFolder(FUZZ_DIR "/regressions");
  EXPECT_GT(replayed, 0);
}

}  // namespace
