/*
 * Checks which form a message takes and which bytes then arrive. The locale decision runs as a
 * table of plain inputs; terminal output is written into a pseudo-terminal and read back from its
 * other end, while a temporary file and a pipe cover the rest. The locale comes from environment
 * variables, which the whole process shares, so a LANG left set would carry over into later
 * writes.
 */
#include "platform/console.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/expected_messages.h"
#include "testing/shift_jis.h"

namespace {

TEST(ConsoleTextTest, TheLocaleOrElseItsNameTellsUtf8) {
  struct Case {
    const char* codeset;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  // A codeset that is given settles the answer alone: ANSI_X3.4-1968 is false although LANG ends
  // in ".UTF-8". An empty variable counts as unset, so LC_ALL "" passes the choice on to LC_CTYPE.
  const Case cases[] = {
      {"UTF-8", nullptr, nullptr, nullptr, true},
      {"ANSI_X3.4-1968", nullptr, nullptr, "ja_JP.UTF-8", false},
      {"EUC-JP", nullptr, nullptr, nullptr, false},
      // The locale could not be loaded: the first name that is set decides.
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, nullptr, "ja_JP.utf8", true},
      {nullptr, nullptr, nullptr, "C.UTF-8", true},
      {nullptr, "C", nullptr, "ja_JP.UTF-8", false},
      {nullptr, "", "ja_JP.UTF-8", "C", true},
      {nullptr, nullptr, "ja_JP.eucJP", "ja_JP.UTF-8", false},
      {nullptr, nullptr, nullptr, "ja_JP.SJIS", false},
      {nullptr, nullptr, nullptr, "UTF-8x", false},
      {nullptr, nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeIsUtf8(c.codeset, c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.codeset ? c.codeset : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// A pseudo-terminal as the console, in raw mode so that line ends come
// through as written; `environment` is set while it is written to.
std::string writtenToTerminal(const char* lang, const std::string& message) {
  int terminal = -1;
  int program = -1;
  EXPECT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
  termios mode;
  tcgetattr(program, &mode);
  cfmakeraw(&mode);
  tcsetattr(program, TCSANOW, &mode);
  std::FILE* console = fdopen(program, "w");
  // Both outrank LANG, so either one left set would decide in place of `lang`.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", lang, 1);
  writeConsoleMessage(console, message.data(), message.size());
  unsetenv("LANG");
  // Closes `program` too, which fdopen took over. With that end still open, the loop below would
  // block once the message was drained; closed, read returns what is left and then 0 or an error,
  // and either ends the loop.
  std::fclose(console);
  std::string shown;
  char buffer[512];
  ssize_t length;
  while ((length = read(terminal, buffer, sizeof buffer)) > 0)
    shown.append(buffer, static_cast<std::size_t>(length));
  close(terminal);
  return shown;
}

TEST(ConsoleTextTest, ATerminalInAUtf8LocaleShowsUtf8) {
  const std::string success = kSuccess;
  EXPECT_EQ(writtenToTerminal("C.UTF-8", success), "成功しました。\r\n");
  // A locale name that is not installed still says UTF-8.
  EXPECT_EQ(writtenToTerminal("xx_YY.UTF-8", sjis("表")), "表\n");
  EXPECT_EQ(writtenToTerminal("C", success), success);
  // A message without a line end gets one on a terminal, in any locale.
  EXPECT_EQ(writtenToTerminal("C", sjis("表")), sjis("表") + "\n");
}

TEST(ConsoleTextTest, FilesAndPipesGetTheShiftJisBytes) {
  const std::string message = cannotOpen(kTrip);
  // A UTF-8 locale must make no difference here, since consoleFormOf asks isatty before it looks
  // at the locale.
  setenv("LANG", "C.UTF-8", 1);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(consoleFormOf(file), ConsoleForm::shiftJisBytes);
  writeConsoleMessage(file, message.data(), message.size());
  std::rewind(file);
  char buffer[128];
  const std::size_t length = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, length), message);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The stream now owns ends[1], so only ends[0] needs a close of its own.
  std::FILE* pipeEnd = fdopen(ends[1], "w");
  EXPECT_EQ(consoleFormOf(pipeEnd), ConsoleForm::shiftJisBytes);
  std::fclose(pipeEnd);
  close(ends[0]);
  unsetenv("LANG");
}

}  // namespace
