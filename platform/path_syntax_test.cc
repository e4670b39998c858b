/*
 * Runs the path functions over tables of inputs and expected results, for both syntaxes on
 * whatever system builds the tests. POSIX cases use char and Windows cases wchar_t, so both
 * instantiations are exercised. Small helpers join each folder with one fixed file name, and the
 * size limits are tested separately with buffers that are just large enough or one character
 * short.
 */
#include "platform/path_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Windows paths are UTF-16, as the Windows build holds them; the tests use
// this system's wchar_t, which holds every character of the cases.
std::string narrow(const std::wstring& wide) {
  std::string text;
  for (const wchar_t character : wide) {
    text += character < 0x80 ? static_cast<char>(character) : '?';
  }
  return text;
}

std::string joinedPosix(const std::string& folder) {
  char path[64];
  if (!joinPath(folder.c_str(), "TavikDB.PDB", PathSyntax::posix, path, sizeof path)) {
    // No expected value equals this marker, so an unexpected refusal shows up as a mismatch.
    return "<does not fit>";
  }
  return path;
}

std::wstring joinedWindows(const std::wstring& folder) {
  wchar_t path[64];
  // The capacity counts characters, not bytes, so sizeof would overstate it wherever wchar_t is
  // wider than one byte.
  if (!joinPath(folder.c_str(), L"TavikDB.PDB", PathSyntax::windows, path, 64)) {
    return L"<does not fit>";
  }
  return path;
}

TEST(PathSyntaxTest, JoinsAFolderAndANameWithOneSeparator) {
  // On POSIX a backslash and "D:" are ordinary text, so those folders still get a "/".
  const std::pair<std::string, std::string> posix[] = {
      {"", "TavikDB.PDB"},
      {"data", "data/TavikDB.PDB"},
      {"data/", "data/TavikDB.PDB"},
      {"data\\", "data\\/TavikDB.PDB"},
      {"D:", "D:/TavikDB.PDB"},
      // Shift_JIS 表 ends in 0x5C, the byte of "\": no separator on POSIX.
      {"\x95\x5C", "\x95\x5C/TavikDB.PDB"},
  };
  for (const auto& c : posix) EXPECT_EQ(joinedPosix(c.first), c.second) << c.first;
  // 表 is the single unit 0x8868 and ¥ is 0x00A5. Neither equals the backslash, 0x5C, so a folder
  // ending in 表 still gets a separator.
  const std::pair<std::wstring, std::wstring> windows[] = {
      {L"", L"TavikDB.PDB"},
      {L"data", L"data\\TavikDB.PDB"},
      {L"data/", L"data/TavikDB.PDB"},
      {L"data\\", L"data\\TavikDB.PDB"},
      {L"D:", L"D:TavikDB.PDB"},
      {L"D:\\", L"D:\\TavikDB.PDB"},
      {L"C:\\Users\\出張", L"C:\\Users\\出張\\TavikDB.PDB"},
      {L"\\\\?\\C:\\folder", L"\\\\?\\C:\\folder\\TavikDB.PDB"},
      {L"表", L"表\\TavikDB.PDB"},
      {L"出張費¥精算", L"出張費¥精算\\TavikDB.PDB"},
      {L"\U00020BB7田\\", L"\U00020BB7田\\TavikDB.PDB"},
  };
  for (const auto& c : windows) EXPECT_EQ(joinedWindows(c.first), c.second) << narrow(c.first);
}

TEST(PathSyntaxTest, RefusesAJoinThatDoesNotFit) {
  char path[16];
  // 3 + 1 + 11 characters and the zero fill the buffer exactly.
  EXPECT_TRUE(joinPath("abc", "TavikDB.PDB", PathSyntax::posix, path, sizeof path));  // 15 bytes
  EXPECT_STREQ(path, "abc/TavikDB.PDB");
  // One more folder character needs 17, and the text left by the previous join must be cleared.
  EXPECT_FALSE(joinPath("abcd", "TavikDB.PDB", PathSyntax::posix, path, sizeof path));
  EXPECT_STREQ(path, "");
  // The folder alone exceeds the capacity here, so it must be refused before the remaining room is
  // computed.
  EXPECT_FALSE(joinPath(std::string(100, 'x').c_str(), "n", PathSyntax::posix, path, sizeof path));
  wchar_t wide[4];
  // "a\bc" needs 5 characters with its zero. The empty folder below adds no separator, so "abc"
  // fits in the same 4.
  EXPECT_FALSE(joinPath(L"a", L"bc", PathSyntax::windows, wide, 4));
  EXPECT_TRUE(joinPath(L"", L"abc", PathSyntax::windows, wide, 4));
}

TEST(PathSyntaxTest, FindsTheLastPart) {
  const std::pair<std::string, std::string> posix[] = {
      {"TavikDB.PDB", "TavikDB.PDB"}, {"a/b/c.csv", "c.csv"}, {"a\\b\\c.csv", "a\\b\\c.csv"},
      {"D:c.csv", "D:c.csv"},         {"folder/", ""},
  };
  for (const auto& c : posix) {
    // The expected value is a std::string, so this compares the text and not the pointers.
    EXPECT_EQ(lastPathPart(c.first.c_str(), PathSyntax::posix), c.second) << c.first;
  }
  const std::pair<std::wstring, std::wstring> windows[] = {
      {L"TavikDB.PDB", L"TavikDB.PDB"},
      {L"a/b/c.csv", L"c.csv"},
      {L"a\\b\\c.csv", L"c.csv"},
      {L"D:c.csv", L"c.csv"},
      {L"folder/", L""},
      {L"表\\ソ", L"ソ"},
      {L"dir\\能", L"能"},
      {L"a\\¥.csv", L"¥.csv"},
  };
  for (const auto& c : windows) {
    EXPECT_EQ(lastPathPart(c.first.c_str(), PathSyntax::windows), c.second) << narrow(c.first);
  }
}

TEST(PathSyntaxTest, WindowsStoresANameWithoutTrailingDotsBlanksOrStream) {
  // The case with dot, blank, dot shows that both are trimmed in any mixture, and "::$DATA" that
  // the first colon ends the name.
  const std::pair<std::wstring, std::size_t> windows[] = {
      {L"TavikDB.PDB", 11},
      {L"TavikDB.PDB.", 11},
      {L"TavikDB.PDB ", 11},
      {L"TavikDB.PDB. .", 11},
      {L"TavikDB.PDB:s", 11},
      {L"TavikDB.PDB::$DATA", 11},
      {L"...", 0},
      {L"表.", 1},
  };
  for (const auto& c : windows) {
    EXPECT_EQ(storedNameLength(c.first.c_str(), PathSyntax::windows), c.second) << narrow(c.first);
  }
  // POSIX keeps every character: 11 + 3 and 11 + 7.
  EXPECT_EQ(storedNameLength("TavikDB.PDB. .", PathSyntax::posix), 14u);
  EXPECT_EQ(storedNameLength("TavikDB.PDB::$DATA", PathSyntax::posix), 18u);
}

}  // namespace
