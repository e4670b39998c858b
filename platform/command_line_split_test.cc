#include "platform/command_line_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> split(const wchar_t* line) {
  wchar_t buffer[256];
  const wchar_t* arguments[16];
  const int count = splitCommandLine(line, buffer, 256, arguments, 16);
  if (count < 0) return {L"<does not fit>"};
  return std::vector<std::wstring>(arguments, arguments + count);
}

TEST(CommandLineSplitTest, QuotesGroupAndBackslashesStayAsTyped) {
  const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
      {L"tavik2csv.exe", {L"tavik2csv.exe"}},
      {L"\"C:\\Program Files\\t.exe\" -f:utf8", {L"C:\\Program Files\\t.exe", L"-f:utf8"}},
      {L"  t   a\tb  ", {L"t", L"a", L"b"}},
      // A folder dragged into a console window ends in a backslash.
      {L"t -i:\"C:\\x\\出張\\\" -o:\"C:\\Palm バックアップ\\a5.csv\"",
       {L"t", L"-i:C:\\x\\出張\\", L"-o:C:\\Palm バックアップ\\a5.csv"}},
      {L"t \"-o:C:\\a b\\\"", {L"t", L"-o:C:\\a b\\"}},
      {L"t C:\\a\\\\\\ b", {L"t", L"C:\\a\\\\\\", L"b"}},
      {L"t \"\"", {L"t", L""}},
      {L"t \"unclosed path", {L"t", L"unclosed path"}},
      {L"t ¥\U00020BB7田", {L"t", L"¥\U00020BB7田"}},
      {L"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.first), c.second);
}

TEST(CommandLineSplitTest, RefusesWhatDoesNotFit) {
  wchar_t buffer[8];
  const wchar_t* arguments[2];
  EXPECT_EQ(splitCommandLine(L"abc def", buffer, 8, arguments, 2), 2);
  EXPECT_EQ(splitCommandLine(L"abc defg", buffer, 8, arguments, 2), -1);
  EXPECT_EQ(splitCommandLine(L"a b c", buffer, 8, arguments, 2), -1);
}

}  // namespace
