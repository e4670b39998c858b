#include "records/database_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The names spelled out, once: the other tests take them from
// kDatabaseFiles, so a misspelt or reordered name shows here.
TEST(DatabaseNamesTest, TheFourFilesInLoadOrder) {
  const char* const names[] = {"TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"};
  for (int database = 0; database < kDatabaseCount; ++database) {
    EXPECT_STREQ(kDatabaseFiles[database], names[database]) << database;
  }
}

TEST(DatabaseNamesTest, ANameInAnyLetterCaseOfAToZIsADatabasesName) {
  const std::pair<const char*, bool> cases[] = {
      {"TavikDB.PDB", true},
      {"tavikway.pdb", true},
      {"TAVIKPAY.PDB", true},
      {"TavikCat.pdb", true},
      {"TavikDB.PDB.", false},
      {"TavikDB.PD", false},
      {"TavikDB", false},
      {"Tavik.csv", false},
      {"", false},
      {"TavikDB\xEF\xBC\x8EPDB", false},  // a full-width full stop
  };
  for (const auto& c : cases) EXPECT_EQ(isDatabaseName(c.first), c.second) << c.first;
}

}  // namespace
