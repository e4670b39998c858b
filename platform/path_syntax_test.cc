#include "platform/path_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code page 932 bytes of folder names whose second byte is 0x5C, the byte
// of "\": 表 (95 5C), ソ (83 5C), 能 (94 5C); and 出張 (8F 6F 92 A3).
const std::string kOmote = "\x95\x5C";
const std::string kSo = "\x83\x5C";
const std::string kNou = "\x94\x5C";
const std::string kShutchou = "\x8F\x6F\x92\xA3";

std::string joined(const std::string& folder, const PathSyntax& syntax,
                   const char* name = "TavikDB.PDB") {
  char path[64];
  if (!joinPath(folder.c_str(), name, syntax, path, sizeof path)) return "<does not fit>";
  return path;
}

TEST(PathSyntaxTest, JoinsAFolderAndANameWithOneSeparator) {
  struct Case {
    std::string folder;
    std::string posix;
    std::string windows;
  };
  const Case cases[] = {
      {"", "TavikDB.PDB", "TavikDB.PDB"},
      {"data", "data/TavikDB.PDB", "data\\TavikDB.PDB"},
      {"data/", "data/TavikDB.PDB", "data/TavikDB.PDB"},
      {"data\\", "data\\/TavikDB.PDB", "data\\TavikDB.PDB"},
      {"D:", "D:/TavikDB.PDB", "D:TavikDB.PDB"},
      {"D:\\", "D:\\/TavikDB.PDB", "D:\\TavikDB.PDB"},
      {"C:\\Users\\" + kShutchou, "", "C:\\Users\\" + kShutchou + "\\TavikDB.PDB"},
      {"\\\\?\\C:\\folder", "", "\\\\?\\C:\\folder\\TavikDB.PDB"},
      // The last byte is 0x5C, but it ends a character, not the folder.
      {kOmote, kOmote + "/TavikDB.PDB", kOmote + "\\TavikDB.PDB"},
      {kSo, "", kSo + "\\TavikDB.PDB"},
      {"a\\" + kNou, "", "a\\" + kNou + "\\TavikDB.PDB"},
      {kNou + "\\", "", kNou + "\\TavikDB.PDB"},
  };
  for (const Case& c : cases) {
    if (!c.posix.empty()) {
      EXPECT_EQ(joined(c.folder, kPosixPaths), c.posix) << c.folder;
    }
    EXPECT_EQ(joined(c.folder, kWindowsCp932Paths), c.windows) << c.folder;
  }
}

TEST(PathSyntaxTest, RefusesAJoinThatDoesNotFit) {
  char path[16];
  EXPECT_TRUE(joinPath("abc", "TavikDB.PDB", kPosixPaths, path, sizeof path));  // 15 bytes
  EXPECT_STREQ(path, "abc/TavikDB.PDB");
  EXPECT_FALSE(joinPath("abcd", "TavikDB.PDB", kPosixPaths, path, sizeof path));
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(joinPath(std::string(100, 'x').c_str(), "n", kPosixPaths, path, sizeof path));
}

TEST(PathSyntaxTest, FindsTheLastPartCharacterByCharacter) {
  struct Case {
    std::string path;
    std::string posix;
    std::string windows;
  };
  const Case cases[] = {
      {"TavikDB.PDB", "TavikDB.PDB", "TavikDB.PDB"},
      {"a/b/c.csv", "c.csv", "c.csv"},
      {"a\\b\\c.csv", "a\\b\\c.csv", "c.csv"},
      {"D:c.csv", "D:c.csv", "c.csv"},
      {"folder/", "", ""},
      {kOmote + "\\x.csv", kOmote + "\\x.csv", "x.csv"},
      // A 0x5C trail byte at the end is part of the name.
      {"dir\\" + kSo, "dir\\" + kSo, kSo},
      {kShutchou + "/" + kNou, kNou, kNou},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastPathPart(c.path.c_str(), kPosixPaths), c.posix) << c.path;
    EXPECT_EQ(lastPathPart(c.path.c_str(), kWindowsCp932Paths), c.windows) << c.path;
  }
}

TEST(PathSyntaxTest, WindowsStoresANameWithoutTrailingDotsBlanksOrStream) {
  struct Case {
    const char* name;
    std::size_t posix;
    std::size_t windows;
  };
  const Case cases[] = {
      {"TavikDB.PDB", 11, 11},
      {"TavikDB.PDB.", 12, 11},
      {"TavikDB.PDB ", 12, 11},
      {"TavikDB.PDB. .", 14, 11},
      {"TavikDB.PDB:s", 13, 11},
      {"TavikDB.PDB::$DATA", 18, 11},
      {"...", 3, 0},
      {"\x95\x5C.", 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storedNameLength(c.name, kPosixPaths), c.posix) << c.name;
    EXPECT_EQ(storedNameLength(c.name, kWindowsCp932Paths), c.windows) << c.name;
  }
}

}  // namespace
