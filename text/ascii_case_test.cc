#include "text/ascii_case.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCaseTest, ComparesIgnoringTheCaseOfAsciiLettersOnly) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("tavikdb.pdb", 11, "TavikDB.PDB"));
  EXPECT_TRUE(equalsIgnoringAsciiCase("TAVIKDB.PDB.", 11, "TavikDB.PDB"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("TavikDB.PDB", 10, "TavikDB.PDB"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("TavikDB.PDBX", 12, "TavikDB.PDB"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("TavikDB_PDB", 11, "TavikDB.PDB"));
  // 0x5B-0x60 and 0x7B-0x7F are not letters: "[" is not "{".
  EXPECT_FALSE(equalsIgnoringAsciiCase("[", 1, "{"));
  // Wide text, as Windows names are: a character above 0xFF never passes
  // for the letter its low byte spells.
  EXPECT_TRUE(equalsIgnoringAsciiCase(L"tavikDB.pdb", 11, "TavikDB.PDB"));
  EXPECT_FALSE(equalsIgnoringAsciiCase(L"\u0154avikDB.PDB", 11, "TavikDB.PDB"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xD4", 1, "t"));
}

}  // namespace
