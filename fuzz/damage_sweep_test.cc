// Every way of cutting an example database short, and every byte of its
// record list set to a telling value, in place of the whole.

#include <gtest/gtest.h>

#include <string>

#include "fuzz/conversion_check.h"
#include "tools/database_set.h"
#include "tools/palm_database_builder.h"
#include "tools/scratch_folder.h"

namespace {

class DamageSweepTest : public testing::Test {
 protected:
  DamageSweepTest() : examples_(readDatabaseSet(EXAMPLES_DIR)) {}

  // Converts the examples with database `index` replaced by `bytes`.
  void expectPromisesKept(int index, const std::string& bytes, const std::string& what) {
    DatabaseSet set = examples_;
    set.files[index] = bytes;
    const std::string broken = convertAndCheck(set, folder_.path());
    EXPECT_EQ(broken, "") << kDatabaseSetFiles[index] << ", " << what;
  }

  const DatabaseSet examples_;
  ScratchFolder folder_;
};

// The sweeps are only as good as the model: on the examples it must give,
// byte for byte, the committed conversion that the end-to-end tests also hold
// the program to.
TEST_F(DamageSweepTest, ExamplesAreCompleteAndModelledExactly) {
  for (const auto& file : examples_.files) ASSERT_TRUE(file.has_value());
  const ExpectedOutcome expected = expectedOutcome(examples_);
  EXPECT_TRUE(expected.success);
  EXPECT_EQ(expected.csv, readFileBytes(EXAMPLES_DIR "/expected.csv"));
  EXPECT_EQ(convertAndCheck(examples_, folder_.path()), "");
}

TEST_F(DamageSweepTest, EveryPrefixOfEveryDatabase) {
  for (int index = 0; index < kDatabaseSetSize; ++index) {
    const std::string& whole = *examples_.files[index];
    for (std::size_t length = 0; length < whole.size(); ++length) {
      expectPromisesKept(index, whole.substr(0, length), "first " + std::to_string(length));
      if (HasFailure()) return;
    }
  }
}

TEST_F(DamageSweepTest, EveryRecordListByteSetToTellingValues) {
  for (int index = 0; index < kDatabaseSetSize; ++index) {
    const std::string& whole = *examples_.files[index];
    const std::size_t count =
        static_cast<unsigned char>(whole[76]) * 256u + static_cast<unsigned char>(whole[77]);
    for (std::size_t at = 0; at < 78 + 8 * count; ++at) {
      for (const char value : {'\x00', '\xFF', '\x7F', '\x80'}) {
        std::string damaged = whole;
        damaged[at] = value;
        expectPromisesKept(index, damaged,
                           "byte " + std::to_string(at) + " = " +
                               std::to_string(static_cast<unsigned char>(value)));
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
