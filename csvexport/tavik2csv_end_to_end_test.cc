// Runs the built program as a user would, in a folder of its own, and
// compares every byte it writes to the CSV file and to the console.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/database_set.h"
#include "testing/expected_messages.h"
#include "testing/file_bytes.h"
#include "testing/header_lines.h"
#include "testing/palm_database_builder.h"
#include "testing/record_builder.h"
#include "testing/scratch_folder.h"
#include "testing/shift_jis.h"
#include "testing/temporary_files.h"

namespace {

struct Outcome {
  int exitStatus;
  std::string console;
  std::string errors;
};

// Runs `command` (a program and what goes in front of it) with `arguments`
// in `folder`, its standard output kept.
Outcome runIn(const ScratchFolder& folder, const std::string& command,
              const std::vector<std::string>& arguments) {
  std::string line = "cd '" + folder.path() + "' && " + command;
  for (const std::string& argument : arguments) line += " '" + argument + "'";
  // Kept outside the folder, whose files some tests compare.
  const std::string console = folder.path() + ".console";
  const std::string errors = folder.path() + ".errors";
  line += " > '" + console + "' 2> '" + errors + "' < /dev/null";
  const int status = std::system(line.c_str());
  Outcome outcome;
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  outcome.console = readFileBytes(console);
  outcome.errors = readFileBytes(errors);
  std::filesystem::remove(console);
  std::filesystem::remove(errors);
  return outcome;
}

// The program under test: the one just built, or TAVIK2CSV_PROGRAM (a
// Windows build, say); TAVIK2CSV_RUNNER, when set, goes in front of it
// (wine, or a memory checker such as valgrind).
std::string programUnderTest() {
  const char* program = std::getenv("TAVIK2CSV_PROGRAM");
  const char* runner = std::getenv("TAVIK2CSV_RUNNER");
  std::string command = runner != nullptr ? std::string(runner) + " " : "";
  return command + "'" + (program != nullptr ? program : TAVIK2CSV_BINARY) + "'";
}

// Whether the program takes its locale for UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set names one.
bool localeIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') continue;
    const std::string name = value;
    return name.find(".UTF-8") != std::string::npos || name.find(".utf8") != std::string::npos;
  }
  return false;
}

bool underWine() {
  const char* runner = std::getenv("TAVIK2CSV_RUNNER");
  return runner != nullptr && std::string(runner).find("wine") != std::string::npos;
}

Outcome convertIn(const ScratchFolder& folder, const std::vector<std::string>& arguments = {}) {
  return runIn(folder, programUnderTest(), arguments);
}

// The small set's conversion.
const std::string kSmallSetCsv =
    sjisHeaderLine() + sjis(
                           "私用,電車, 2026/07/01, 札幌, 小樽, 750, 現金, 45, 快速\r\n"
                           "エアポート, 1, 0\r\n"
                           "-----,-----, 2026/07/01, 札幌, 小樽, -1, -----, 45, , 1, 0\r\n");

// Writes two trips and their lists into `subfolder` of `folder`.
void writeSmallSet(const ScratchFolder& folder, const std::string& subfolder = "") {
  TripFields trip;
  trip.meansKey = 1;
  trip.paymentKey = 1;
  trip.categoryKey = 1;
  trip.date = "2026/07/01";
  trip.departure = sjis("札幌");
  trip.arrival = sjis("小樽");
  trip.cost = 750;
  trip.duration = 45;
  trip.remarks = sjis("快速\nエアポート");
  trip.roundTrip = 1;
  TripFields unnamed = trip;
  unnamed.meansKey = 0;
  unnamed.paymentKey = 5;
  unnamed.categoryKey = 2;
  unnamed.cost = -1;
  unnamed.remarks = "";
  DatabaseSet set;
  set.files[kMeans] = referenceDatabase(kMeans, {{1, sjis("電車")}});
  set.files[kPayment] = referenceDatabase(kPayment, {{1, sjis("現金")}});
  set.files[kCategory] = referenceDatabase(kCategory, {{1, sjis("私用")}});
  set.files[kTrip] = tripDatabase({trip, unnamed}, {0x80, 0x00});
  ASSERT_TRUE(writeDatabaseSet(subfolder.empty() ? folder.path() : folder.file(subfolder), set));
}

TEST(EndToEndTest, ConvertsTheCurrentFolderIntoTavikCsv) {
  ScratchFolder folder;
  writeSmallSet(folder);
  const Outcome outcome = convertIn(folder);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.console, kSuccess);
  EXPECT_EQ(readFileBytes(folder.file("Tavik.csv")), kSmallSetCsv);
}

// Runs the program with `lang` as its locale and a pseudo-terminal in raw
// mode as its standard output; returns what the terminal shows.
std::string shownOnTerminal(const ScratchFolder& folder, const std::string& lang,
                            const std::string& arguments = "") {
  int terminal = -1;
  int program = -1;
  if (openpty(&terminal, &program, nullptr, nullptr, nullptr) != 0) return "<no terminal>";
  termios mode;
  tcgetattr(program, &mode);
  cfmakeraw(&mode);
  tcsetattr(program, TCSANOW, &mode);
  const std::string command = "cd '" + folder.path() + "' && LC_ALL= LC_CTYPE= LANG=" + lang +
                              " exec " + programUnderTest() + " " + arguments + " < /dev/null";
  const pid_t child = fork();
  if (child == 0) {
    dup2(program, 1);
    close(terminal);
    close(program);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(program);
  std::string shown;
  char buffer[512];
  ssize_t length;
  while ((length = read(terminal, buffer, sizeof buffer)) > 0)
    shown.append(buffer, static_cast<std::size_t>(length));
  close(terminal);
  waitpid(child, nullptr, 0);
  return shown;
}

TEST(EndToEndTest, MessagesAreTextOnAUtf8TerminalAndBytesElsewhere) {
  if (std::getenv("TAVIK2CSV_RUNNER") != nullptr) GTEST_SKIP() << "a terminal of its own";
  ScratchFolder folder;
  writeSmallSet(folder);
  const std::string place = std::filesystem::canonical(folder.path()).string();
  // A person is told where the file went.
  const std::string written = "書き込んだファイル (file written):\n  " + place + "/Tavik.csv\n";
  EXPECT_EQ(shownOnTerminal(folder, "ja_JP.UTF-8"), "成功しました。\r\n" + written);
  EXPECT_EQ(shownOnTerminal(folder, "C"), sjis("成功しました。\r\n" + written));
  std::filesystem::remove(folder.file(kDatabaseFiles[kCategory]));
  // A failure message ends its line on a terminal, so the prompt after it
  // starts on a line of its own; a missing database is followed by the
  // folder searched and where the backups are.
  const std::string searched =
      "TavikCat.PDB を開けません。\n探したフォルダー (folder searched):\n  " + place +
      "\nバックアップフォルダーか Palm のユーザーフォルダーを";
  const std::string shown = shownOnTerminal(folder, "C.UTF-8");
  EXPECT_EQ(shown.substr(0, searched.size()), searched);
  EXPECT_NE(shown.find("C:\\Program Files (x86)\\Palm\\<ユーザー名>\\Backup\n"), std::string::npos);
  const std::string last = "(Documents/Palm/Users/<user name>/Backups)\n";
  EXPECT_EQ(shown.substr(shown.size() - last.size()), last);
  EXPECT_EQ(shownOnTerminal(folder, "C").substr(0, sjis(searched).size()), sjis(searched));
  // Through a pipe the bytes stay Shift_JIS, the message alone, whatever
  // the locale.
  for (const char* lang : {"C.UTF-8", "C"}) {
    const Outcome outcome =
        runIn(folder, std::string("{ LANG=") + lang + " " + programUnderTest() + " | cat; }", {});
    EXPECT_EQ(outcome.console, cannotOpen(kCategory)) << lang;
  }
  // Why the CSV file cannot be created, and what to do.
  writeSmallSet(folder);
  const std::string cannotCreate =
      "Tavik.csv ファイルを作成できません。\n作成するファイル (file to create):\n  ";
  struct Case {
    const char* arguments;
    std::string shown;
  };
  const Case cases[] = {
      {"-o:missing/Tavik.csv",
       cannotCreate + place + "/missing/Tavik.csv\n書き込むフォルダーがありません。"},
      {"-o:tavikdb.pdb",
       cannotCreate + place + "/tavikdb.pdb\nデータベースのファイルには書き込みません。"},
      {"-o:.", cannotCreate + place + "\n同じ名前のフォルダーがあります。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownOnTerminal(folder, "C.UTF-8", c.arguments).substr(0, c.shown.size()), c.shown)
        << c.arguments;
  }

  // The usage in a pipe follows the locale: a pager shows it.
  const Outcome usage =
      runIn(folder, "{ LC_ALL= LANG=C.UTF-8 " + programUnderTest() + " --help | cat; }", {});
  EXPECT_EQ(usage.console.substr(0, 14), "tavik2csv: Pal");
  EXPECT_NE(usage.console.find("旅費精算"), std::string::npos);
}

// Every file and link under `folder`, with its bytes or its target.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      files[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[path] = readFileBytes(path);
    } else {
      files[path] = "<folder>";
    }
  }
  return files;
}

// A folder as users have it: the databases, a Tavik.csv edited by hand, a
// backup folder "表" (whose Shift_JIS ends in 0x5C) with databases and a
// note, and a folder "other" with one database.
void writeUsersFolder(const ScratchFolder& folder) {
  writeSmallSet(folder);
  ASSERT_TRUE(writeFileBytes(folder.file("Tavik.csv"), "edited by hand\r\n"));
  std::filesystem::create_directory(folder.file("表"));
  writeSmallSet(folder, "表");
  ASSERT_TRUE(writeFileBytes(folder.file("表/notes.txt"), "notes"));
  std::filesystem::create_directory(folder.file("other"));
  DatabaseSet categories;
  categories.files[kCategory] = readFileBytes(folder.file(kDatabaseFiles[kCategory]));
  ASSERT_TRUE(writeDatabaseSet(folder.file("other"), categories));
}

// An argument as the program shows it in a message: its bytes on POSIX,
// code page 932 on Windows.
std::string shownArgument(const std::string& argument) {
  return underWine() ? sjis(argument) : argument;
}

// The messages that refuse `argument`, for the problem `what` (a text of
// the table, from the closing quote on) or the option `meant`.
std::string refusedFor(const std::string& argument, const std::string& what) {
  return refusal(shownArgument(argument), what);
}
std::string unknownOption(const std::string& argument, const std::string& meant) {
  return unknownOptionRefusal(shownArgument(argument), meant);
}
std::string fullWidthOption(const std::string& argument, const std::string& meant) {
  return fullWidthRefusal(shownArgument(argument), meant);
}

TEST(EndToEndTest, CommandLinesAsPeopleTypeThem) {
  const std::string lineEnd = underWine() ? "\r\n" : "\n";
  // The usage follows the locale where it is no console: UTF-8 under a
  // UTF-8 locale on Linux, code page 932 on Windows.
  const std::string usageLine =
      "tavik2csv: Palm の旅費精算データベースを CSV ファイルに変換します。";
  const std::string usage =
      (!underWine() && localeIsUtf8() ? usageLine : sjis(usageLine)) + lineEnd;
  const std::string success = kSuccess;
  const std::string notFound = kPathNotFound;
  // A build without the workbook's library knows the two CSV formats alone.
  const bool writesWorkbooks = [&] {
    ScratchFolder folder;
    return convertIn(folder, {"-f:xlsx"}).console != refusedFor("-f:xlsx", kUnknownFormat);
  }();
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string console;  // what standard output begins with
    const char* written;  // the one file written, or null for none
    std::string errors;
  };
  const Row rows[] = {
      {{"--help"}, 0, usage, nullptr, ""},
      {{"-h"}, 0, usage, nullptr, ""},
      {{"-?"}, 0, usage, nullptr, ""},
      {{"/?"}, 0, usage, nullptr, ""},
      {{"-o:x.csv", "--version"}, 0, "tavik2csv " TAVIK2CSV_VERSION + lineEnd, nullptr, ""},
      {{"-O:四月.csv"}, 255, unknownOption("-O:四月.csv", "-o:"), nullptr, ""},
      {{"-o", "四月.csv"}, 255, unknownOption("-o", "-o:"), nullptr, ""},
      {{"-f", "utf8"}, 255, unknownOption("-f", "-f:"), nullptr, ""},
      {{"--output=x.csv"}, 255, unknownOption("--output=x.csv", "-o:"), nullptr, ""},
      {{"/o:四月.csv"},
       255,
       underWine() ? unknownOption("/o:四月.csv", "-o:") : refusedFor("/o:四月.csv", notFound),
       nullptr,
       ""},
      {{"－ｏ：四月.csv"}, 255, fullWidthOption("－ｏ：四月.csv", "-o:"), nullptr, ""},
      {{"-o：四月.csv"}, 255, fullWidthOption("-o：四月.csv", "-o:"), nullptr, ""},
      {{"-i：表"}, 255, fullWidthOption("-i：表", "-i:"), nullptr, ""},
      {{"-i:", "表", "-o:四月.csv"}, 255, refusedFor("-i:", kPathApart), nullptr, ""},
      {{"-f:xyz"},
       255,
       refusedFor("-f:xyz", writesWorkbooks ? kUnknownFormatWithWorkbook : kUnknownFormat),
       nullptr,
       ""},
      {{"no-such-folder"}, 255, refusedFor("no-such-folder", notFound), nullptr, ""},
      {{"-i:no-such-folder", "-o:四月.csv"},
       255,
       refusedFor("-i:no-such-folder", notFound),
       nullptr,
       ""},
      {{"表/notes.txt"}, 255, refusedFor("表/notes.txt", kNotADatabase), nullptr, ""},
      {{"表/TavikDB.PDB", "other/TavikCat.PDB"},
       255,
       refusedFor("other/TavikCat.PDB", kPathsInOtherFolders),
       nullptr,
       ""},
      {{"-i:other", "表"}, 255, refusedFor("表", kPathAndInputFolder), nullptr, ""},
      // A dropped folder, or databases dropped together.
      {{"表"}, 0, success, "表/Tavik.csv", ""},
      {{"表/TavikDB.PDB", "表/TavikWay.PDB"}, 0, success, "表/Tavik.csv", ""},
      {{"-o:四月.csv"}, 0, success, "四月.csv", ""},
      // The CSV file on standard output, the message beside it.
      {{"-o:-"}, 0, kSmallSetCsv, nullptr, success},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    writeUsersFolder(folder);
    auto expected = snapshot(folder.path());
    if (row.written != nullptr) expected[folder.file(row.written)] = kSmallSetCsv;
    const Outcome outcome = convertIn(folder, row.arguments);
    const std::string shown = row.arguments[0];
    EXPECT_EQ(outcome.exitStatus, row.status) << shown;
    EXPECT_EQ(outcome.console.substr(0, row.console.size()), row.console) << shown;
    if (row.status != 0) {
      EXPECT_EQ(outcome.console, row.console) << shown;
    }
    EXPECT_EQ(outcome.errors, row.errors) << shown;
    EXPECT_EQ(snapshot(folder.path()), expected) << shown;
  }
  // Standard output named by a path: the message still goes beside the
  // data, not into it.
  if (!underWine()) {
    ScratchFolder folder;
    writeUsersFolder(folder);
    const Outcome outcome = convertIn(folder, {"-o:/dev/stdout"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.console, kSmallSetCsv);
    EXPECT_EQ(outcome.errors, success);
  }
}

// Folders as Palm Desktop keeps them, one Backup folder in each user's
// folder: the one given is read when it holds a database; else the one
// subfolder, one or two levels down, that holds any; with two or more the
// run is refused. The CSV file goes where it would have gone.
// What a folder of the tree below holds: the four databases, the same in
// lower case (as Linux backup tools write them), or the categories alone.
enum class Holds { databases, lowerCase, categoriesOnly };

void writeDatabases(const ScratchFolder& folder, const std::string& place, Holds holds) {
  std::filesystem::create_directories(folder.file(place));
  writeSmallSet(folder, place);
  for (const char* name : kDatabaseFiles) {
    const std::string path = folder.file(place + "/" + name);
    if (holds == Holds::categoriesOnly && name != kDatabaseFiles[kCategory]) {
      std::filesystem::remove(path);
    } else if (holds == Holds::lowerCase) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::filesystem::rename(path, folder.file(place + "/" + lower));
    }
  }
}

// Folders as Palm Desktop keeps them, one Backup folder in each user's
// folder: the one given is read when it holds a database; else the one
// subfolder, one or two levels down, that holds any; with two or more the
// run is refused. The CSV file goes where it would have gone.
TEST(EndToEndTest, FindsTheBackupFolderBelowTheFolderGiven) {
  // A path as the program shows it: its bytes, or code page 932 on Windows.
  auto shown = [](std::string path) {
    if (!underWine()) return path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return sjis(path);
  };
  auto several = [&](const std::string& first, const std::string& second, bool more) {
    return severalSubfolders(shown(first), shown(second), more);
  };
  const std::string success = kSuccess;
  const std::string noMeans = cannotOpen(kMeans);
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, Holds>> tree;
    std::vector<std::string> arguments;
    std::string console;
    const char* written;  // the one file written, or null for none
  };
  const Holds databases = Holds::databases;
  const Row rows[] = {
      {"the user folder dropped",
       {{"Palm/山田/Backup", databases}},
       {"Palm/山田"},
       success,
       "Palm/山田/Tavik.csv"},
      {"the Palm folder dropped",
       {{"Palm/山田/Backup", databases}},
       {"Palm"},
       success,
       "Palm/Tavik.csv"},
      {"the user folder as -i:",
       {{"Palm/山田/Backup", databases}},
       {"-i:Palm/山田"},
       success,
       "Tavik.csv"},
      {"no argument, above the Backup folder", {{"Backup", databases}}, {}, success, "Tavik.csv"},
      {"names in lower case",
       {{"Palm/山田/Backup", Holds::lowerCase}},
       {"Palm"},
       success,
       "Palm/Tavik.csv"},
      {"two users",
       {{"Palm/山田/Backup", databases}, {"Palm/佐藤/Backup", databases}},
       {"Palm"},
       several("Palm/佐藤/Backup", "Palm/山田/Backup", false),
       nullptr},
      {"three users",
       {{"Palm/山田/Backup", databases},
        {"Palm/佐藤/Backup", databases},
        {"Palm/鈴木/Backup", databases}},
       {"-i:Palm"},
       several("Palm/佐藤/Backup", "Palm/山田/Backup", true),
       nullptr},
      {"three levels down", {{"Palm/山田/Backup/old", databases}}, {"Palm"}, noMeans, nullptr},
      {"a database beside the Backup folder, from above",
       {{"Palm/山田/Backup", databases}, {"Palm/山田", Holds::categoriesOnly}},
       {"Palm"},
       several("Palm/山田", "Palm/山田/Backup", false),
       nullptr},
      {"a database beside the Backup folder, given",
       {{"Palm/山田/Backup", databases}, {"Palm/山田", Holds::categoriesOnly}},
       {"Palm/山田"},
       noMeans,
       nullptr},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    for (const auto& [place, holds] : row.tree) writeDatabases(folder, place, holds);
    auto expected = snapshot(folder.path());
    if (row.written != nullptr) expected[folder.file(row.written)] = kSmallSetCsv;
    const Outcome outcome = convertIn(folder, row.arguments);
    EXPECT_EQ(outcome.exitStatus, row.written != nullptr ? 0 : 255) << row.what;
    EXPECT_EQ(outcome.console, row.console) << row.what;
    EXPECT_EQ(snapshot(folder.path()), expected) << row.what;
  }
}

TEST(EndToEndTest, FailureExitsWithMinusOneAndChangesNothing) {
  ScratchFolder folder;
  writeSmallSet(folder);
  std::filesystem::remove(folder.file(kDatabaseFiles[kMeans]));
  const Outcome outcome = convertIn(folder);
  EXPECT_EQ(outcome.exitStatus, 255);
  EXPECT_EQ(outcome.console, cannotOpen(kMeans));
  EXPECT_FALSE(std::filesystem::exists(folder.file("Tavik.csv")));
  ASSERT_TRUE(writeFileBytes(folder.file("Tavik.csv"), "edited by hand\r\n"));
  EXPECT_EQ(convertIn(folder).exitStatus, 255);
  EXPECT_EQ(readFileBytes(folder.file("Tavik.csv")), "edited by hand\r\n");
  // Standard output gets nothing at all: not even the header line goes
  // out before every database has been read.
  const Outcome streamed = convertIn(folder, {"-o:-"});
  EXPECT_EQ(streamed.exitStatus, 255);
  EXPECT_EQ(streamed.console, "");
  EXPECT_EQ(streamed.errors, cannotOpen(kMeans));

  const Outcome cannotCreate = convertIn(folder, {"-o:"});
  EXPECT_EQ(cannotCreate.exitStatus, 255);
  EXPECT_EQ(cannotCreate.console, kCannotCreate);
}

TEST(EndToEndTest, RefusesDamagedDatabasesWithTheirOwnMessages) {
  struct Case {
    DatabaseIndex database;
    std::string bytes;
    std::string message;
  };
  std::string manyTrips = palmHeader("TavikDB", 1001);
  const Case cases[] = {
      {kTrip, palmHeader("TavikDB", 2) + recordEntry(94), unreadable(kTrip)},
      {kTrip, manyTrips, tooManyRecords(kTrip)},
      {kCategory, referenceDatabase(kCategory, {{1, std::string(100, 'x')}}),
       textTooLong(kCategory)},
  };
  for (const Case& c : cases) {
    const char* const file = kDatabaseFiles[c.database];
    ScratchFolder folder;
    writeSmallSet(folder);
    ASSERT_TRUE(writeFileBytes(folder.file(file), c.bytes));
    const Outcome outcome = convertIn(folder);
    EXPECT_EQ(outcome.exitStatus, 255) << file;
    EXPECT_EQ(outcome.console, c.message);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Tavik.csv"))) << file;
  }
}

// A folder for each example set: the current folder, "other", and folders
// with Japanese names, among them ones whose last byte in code page 932 is
// 0x5C (表, ソ, 能), the byte of a backslash.
const char* const kSetFolders[] = {"", "other", "出張データ", "表", "ソ", "能"};

class DatabaseGuardTest : public testing::Test {
 protected:
  DatabaseGuardTest() {
    for (const char* name : kSetFolders) {
      if (*name != '\0') std::filesystem::create_directory(folder_.file(name));
      writeSmallSet(folder_, name);
    }
    std::filesystem::create_directory(folder_.file("empty"));
  }

  ScratchFolder folder_;
};

TEST_F(DatabaseGuardTest, NeverCreatesOrChangesAFileInADatabasesPlace) {
  const std::string self = std::filesystem::path(folder_.path()).filename().string();
  std::filesystem::create_hard_link(folder_.file("TavikDB.PDB"), folder_.file("hard.link"));
  std::filesystem::create_hard_link(folder_.file("other/TavikPay.PDB"), folder_.file("other.link"));
  std::filesystem::create_symlink("TavikDB.PDB", folder_.file("soft.link"));
  std::filesystem::create_symlink("empty/TavikCat.pdb", folder_.file("dangling.link"));
  // A folder whose absolute path is far over 99 bytes, holding a set.
  std::string deep = "deep";
  while (folder_.file(deep).size() < 300) deep += "/" + std::string(40, 'd');
  std::filesystem::create_directories(folder_.file(deep));
  writeSmallSet(folder_, deep);
  std::filesystem::create_hard_link(folder_.file(deep + "/TavikDB.PDB"), folder_.file("deep.link"));

  struct Case {
    std::vector<std::string> arguments;
    bool posixOnly;
  };
  const std::vector<Case> cases = {
      // The same file by another spelling, by "..", by links.
      {{"-o:./TavikDB.PDB"}, false},
      {{"-o:../" + self + "/TavikWay.PDB"}, false},
      {{"-i:../" + self, "-o:hard.link"}, false},
      {{"-i:other", "-o:other.link"}, false},
      {{"-o:soft.link"}, false},
      // A database's name in any letter case, existing or not, in any folder.
      {{"-o:TAVIKDB.PDB"}, false},
      {{"-o:tavikcat.pdb"}, false},
      {{"-i:other", "-o:TavikDB.PDB"}, false},
      {{"-o:other/TavikWay.PDB"}, false},
      {{"-o:empty/TavikPay.pdb"}, false},
      {{"-o:empty/TavikCat.PDB"}, false},
      // A link whose target is named like a database, even a missing one.
      {{"-o:dangling.link"}, true},
      // A long input folder.
      {{"-i:" + folder_.file(deep), "-o:TavikDB.PDB"}, false},
      {{"-i:" + folder_.file(deep), "-o:" + folder_.file(deep) + "/TavikDB.PDB"}, false},
      {{"-i:" + folder_.file(deep), "-o:deep.link"}, false},
      // Japanese folders.
      {{"-i:出張データ", "-o:出張データ/TavikDB.PDB"}, false},
      {{"-i:出張データ", "-o:出張データ/taviKDB.pdb"}, false},
      {{"-i:表", "-o:表/TavikCat.PDB"}, false},
      {{"-i:ソ", "-o:ソ/TavikWay.PDB"}, false},
  };
  const auto before = snapshot(folder_.path());
  for (const Case& c : cases) {
    if (c.posixOnly && underWine()) continue;
    const Outcome outcome = convertIn(folder_, c.arguments);
    std::string arguments;
    for (const std::string& argument : c.arguments) arguments += argument + " ";
    EXPECT_EQ(outcome.exitStatus, 255) << arguments;
    EXPECT_EQ(outcome.console, kCannotCreate) << arguments;
    EXPECT_EQ(snapshot(folder_.path()), before) << arguments;
  }
}

TEST_F(DatabaseGuardTest, LinksToTheOutputAreFollowedNotReplaced) {
  // Tavik.csv, the default output, linked to another folder's database.
  std::filesystem::create_symlink("other/TavikDB.PDB", folder_.file("Tavik.csv"));
  const auto before = snapshot(folder_.path());
  EXPECT_EQ(convertIn(folder_).exitStatus, 255);
  EXPECT_EQ(snapshot(folder_.path()), before);
  // A link to an ordinary file is written through.
  ASSERT_TRUE(writeFileBytes(folder_.file("empty/old.csv"), "old"));
  std::filesystem::create_symlink("empty/old.csv", folder_.file("out.link"));
  EXPECT_EQ(convertIn(folder_, {"-o:out.link"}).exitStatus, 0);
  EXPECT_EQ(readFileBytes(folder_.file("empty/old.csv")), kSmallSetCsv);
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.file("out.link")));
}

TEST_F(DatabaseGuardTest, ReadsJapaneseAndLongFoldersAndWritesLongPaths) {
  std::string deep = "長い";
  while (folder_.file(deep).size() < 300) deep += "/" + std::string(40, 'x');
  std::filesystem::create_directories(folder_.file(deep));
  writeSmallSet(folder_, deep);
  std::vector<std::vector<std::string>> runs = {
      {"-i:" + deep, "-o:" + deep + "/出力.csv"},
      {"-i:" + folder_.file(deep), "-o:" + folder_.file(deep) + "/出力.csv"}};
  for (const char* name : kSetFolders) {
    if (*name == '\0') continue;
    runs.push_back({std::string("-i:") + name, std::string("-o:") + name + "/Tavik.csv"});
    runs.push_back({std::string("-i:") + name + "/", std::string("-o:") + name + "/Tavik.csv"});
  }
  for (const auto& arguments : runs) {
    const std::string output = arguments[1].substr(3);
    const std::string csv = output[0] == '/' ? output : folder_.file(output);
    std::filesystem::remove(csv);
    const Outcome outcome = convertIn(folder_, arguments);
    EXPECT_EQ(outcome.exitStatus, 0) << arguments[0];
    EXPECT_EQ(outcome.console, kSuccess) << arguments[0];
    EXPECT_EQ(readFileBytes(csv), kSmallSetCsv) << arguments[0];
  }
}

// Paths only Windows reads: backslashes, drive letters and "\\?\". Wine
// shows the root of the Linux file system as drive Z:.
TEST_F(DatabaseGuardTest, WindowsPathsUnderWine) {
  if (!underWine()) GTEST_SKIP() << "only the Windows build reads these paths";
  std::string drivePath = "Z:" + folder_.path();
  for (char& c : drivePath) {
    if (c == '/') c = '\\';
  }
  const std::vector<std::vector<std::string>> converts = {
      {"-i:出張データ\\", "-o:出張データ\\a.csv"},
      {"-i:" + drivePath + "\\表", "-o:" + drivePath + "\\表\\a.csv"},
      {"-i:" + drivePath + "\\能\\", "-o:能\\a.csv"},
      {"-i:\\\\?\\" + drivePath + "\\ソ", "-o:\\\\?\\" + drivePath + "\\ソ\\a.csv"},
      {"-i:Z:", "-o:a.csv"},
  };
  for (const auto& arguments : converts) {
    const Outcome outcome = convertIn(folder_, arguments);
    EXPECT_EQ(outcome.exitStatus, 0) << arguments[0];
    EXPECT_EQ(outcome.console, kSuccess) << arguments[0];
  }
  for (const char* csv : {"出張データ/a.csv", "表/a.csv", "能/a.csv", "ソ/a.csv", "a.csv"}) {
    EXPECT_EQ(readFileBytes(folder_.file(csv)), kSmallSetCsv) << csv;
  }

  const std::vector<std::vector<std::string>> refusals = {
      {"-i:出張データ", "-o:出張データ\\taviKDB.pdb"},
      {"-i:表", "-o:" + drivePath + "\\表\\TAVIKDB.PDB"},
      {"-o:\\\\?\\" + drivePath + "\\TavikWay.PDB"},
      {"-o:TavikDB.PDB."},
      {"-o:TavikDB.PDB "},
      {"-o:TavikDB.PDB. ."},
      {"-o:TavikCat.PDB:stream"},
      {"-o:Z:TavikPay.PDB"},
  };
  const auto before = snapshot(folder_.path());
  for (const auto& arguments : refusals) {
    const Outcome outcome = convertIn(folder_, arguments);
    EXPECT_EQ(outcome.exitStatus, 255) << arguments.back();
    EXPECT_EQ(outcome.console, kCannotCreate) << arguments.back();
    EXPECT_EQ(snapshot(folder_.path()), before) << arguments.back();
  }
}

// Names that code page 932 cannot spell, which the ANSI code page would
// turn into look-alikes ("¥" into "\") or "?". Under Wine each folder is
// read as named: "出張費¥精算" is never the decoy "出張費\精算".
TEST_F(DatabaseGuardTest, WindowsReadsNamesOutsideCodePage932) {
  if (!underWine()) GTEST_SKIP() << "the Windows build's own paths";
  std::filesystem::create_directories(folder_.file("出張費/精算"));
  writeSmallSet(folder_, "出張費/精算");
  ASSERT_TRUE(writeFileBytes(folder_.file(std::string("出張費/精算/") + kDatabaseFiles[kTrip]),
                             tripDatabase({})));
  for (const char* name :
       {"出張費¥精算", "Café", "出張✈", "\U00020BB7田", "出張〜大阪", "出張−大阪"}) {
    std::filesystem::create_directory(folder_.file(name));
    writeSmallSet(folder_, name);
    const std::vector<std::vector<std::string>> runs = {
        {std::string("-i:") + name, std::string("-o:") + name + "\\経費✈.csv"}, {name}};
    for (const auto& arguments : runs) {
      const Outcome outcome = convertIn(folder_, arguments);
      EXPECT_EQ(outcome.exitStatus, 0) << name;
      EXPECT_EQ(outcome.console, kSuccess) << name;
    }
    EXPECT_EQ(readFileBytes(folder_.file(std::string(name) + "/経費✈.csv")), kSmallSetCsv) << name;
    EXPECT_EQ(readFileBytes(folder_.file(std::string(name) + "/Tavik.csv")), kSmallSetCsv) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.file("出張費/精算/Tavik.csv")));
  EXPECT_FALSE(std::filesystem::exists(folder_.file("出張費/精算/経費✈.csv")));
}

// Runs `line` as cmd reads it from a batch file in code page 932, in the
// folder, with a copy of the program there: a command line exactly as a
// person types it, quotes and all.
Outcome runBatchIn(const ScratchFolder& folder, const std::string& line) {
  std::filesystem::copy_file(std::getenv("TAVIK2CSV_PROGRAM"), folder.file("tavik2csv.exe"),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(writeFileBytes(folder.file("run.bat"), "@" + sjis(line) + "\r\n"));
  const Outcome outcome =
      // NOLINTNEXTLINE(clang-analyzer-cplusplus.StringChecker): called under Wine alone, set then.
      runIn(folder, std::string(std::getenv("TAVIK2CSV_RUNNER")) + " cmd /c run.bat", {});
  std::filesystem::remove(folder.file("run.bat"));
  std::filesystem::remove(folder.file("tavik2csv.exe"));
  return outcome;
}

TEST_F(DatabaseGuardTest, WindowsCommandLinesAsTyped) {
  if (!underWine()) GTEST_SKIP() << "the Windows build's own command line";
  std::filesystem::create_directory(folder_.file("Palm バックアップ"));
  // A quoted folder that ends in a backslash, as dragged into the window.
  const Outcome quoted =
      runBatchIn(folder_, "tavik2csv.exe -i:\"出張データ\\\" -o:\"Palm バックアップ\\a5.csv\"");
  EXPECT_EQ(quoted.exitStatus, 0);
  EXPECT_EQ(quoted.console, kSuccess);
  EXPECT_EQ(readFileBytes(folder_.file("Palm バックアップ/a5.csv")), kSmallSetCsv);
  const Outcome dropped = runBatchIn(folder_, "tavik2csv.exe \"表\\\"");
  EXPECT_EQ(dropped.exitStatus, 0);
  EXPECT_EQ(readFileBytes(folder_.file("表/Tavik.csv")), kSmallSetCsv);

  // "\." and "/." after a database's name, of a file there or not: Windows
  // drops them, so the name is a database's, and nothing is created.
  std::filesystem::create_directory(folder_.file("空"));
  const auto before = snapshot(folder_.path());
  for (const char* output : {"-o:空\\TavikDB.PDB\\.", "-o:空/TavikCat.PDB/.", "-o:TavikDB.PDB\\.",
                             "-o:表\\TavikWay.PDB/."}) {
    const Outcome outcome = convertIn(folder_, {output});
    EXPECT_EQ(outcome.exitStatus, 255) << output;
    EXPECT_EQ(outcome.console, kCannotCreate) << output;
    EXPECT_EQ(snapshot(folder_.path()), before) << output;
  }
  // A device is no database.
  const Outcome discarded = convertIn(folder_, {"-o:NUL"});
  EXPECT_EQ(discarded.exitStatus, 0);
  EXPECT_EQ(snapshot(folder_.path()), before);
}

TEST(EndToEndTest, StandardOutputWhoseReaderStopsIsAFailedWrite) {
  if (underWine()) GTEST_SKIP() << "the shell's pipe between Linux programs";
  ScratchFolder folder;
  ASSERT_EQ(runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {"--largest", folder.path()}).exitStatus,
            0);
  // head takes a little of the 650 KB and goes away: the program reports
  // the failed write, where SIGPIPE would have ended it without a word.
  const Outcome outcome = runIn(
      folder, "{ { " + programUnderTest() + " -o:- 2> errors; echo $? > status; } | head -c 100; }",
      {});
  EXPECT_EQ(outcome.console.size(), 100u);
  EXPECT_EQ(readFileBytes(folder.file("status")), "255\n");
  EXPECT_EQ(readFileBytes(folder.file("errors")), kCannotWrite);
}

TEST(EndToEndTest, StandardOutputNamedByAPathIsStandardOutputItself) {
  if (underWine()) GTEST_SKIP() << "POSIX names of standard output";
  ScratchFolder folder;
  writeSmallSet(folder);
  const std::string success = kSuccess;
  // Behind it a file deleted meanwhile, a file opened for appending, a
  // pipe: each gets the rows as "-o:-" writes them, the message goes to
  // standard error, and no file is made from the name behind the link.
  struct Case {
    const char* path;
    std::string line;
    std::string result;
    std::string expected;
  };
  const std::string program = programUnderTest();
  const Case cases[] = {
      {"/dev/stdout",
       "exec 3<>gone.csv; rm gone.csv; " + program + " -o:/dev/stdout >&3 2>errors; " +
           "cat /proc/$$/fd/3 > kept",
       "kept", kSmallSetCsv},
      {"/dev/fd/1", "printf earlier > kept; " + program + " -o:/dev/fd/1 >> kept 2>errors", "kept",
       "earlier" + kSmallSetCsv},
      {"/proc/self/fd/1", program + " -o:/proc/self/fd/1 2>errors | cat > kept", "kept",
       kSmallSetCsv},
  };
  for (const Case& c : cases) {
    runIn(folder, "{ " + c.line + "; }", {});
    EXPECT_EQ(readFileBytes(folder.file("errors")), success) << c.path;
    EXPECT_EQ(readFileBytes(folder.file(c.result)), c.expected) << c.path;
    std::filesystem::remove(folder.file("kept"));
    std::filesystem::remove(folder.file("errors"));
    EXPECT_EQ(snapshot(folder.path()).size(), 4u) << c.path;
    EXPECT_EQ(temporaryOutputFiles(folder.path()), std::vector<std::string>{}) << c.path;
  }
}

TEST(EndToEndTest, TwoRunsOnOneOutputAtOnceNeverFailForEachOther) {
  // As a batch file started twice: each run replaces the output while the
  // other may be looking at it or replacing it; both succeed, and the
  // output is one run's whole file.
  ScratchFolder folder;
  writeSmallSet(folder);
  const std::string program = programUnderTest();
  const int rounds = underWine() ? 10 : 20;
  for (int round = 0; round < rounds; ++round) {
    runIn(folder,
          "{ { " + program + " > /dev/null; echo $? > first; } & { " + program +
              " > /dev/null; echo $? > second; } & wait; }",
          {});
    ASSERT_EQ(readFileBytes(folder.file("first")), "0\n") << "round " << round;
    ASSERT_EQ(readFileBytes(folder.file("second")), "0\n") << "round " << round;
    ASSERT_EQ(readFileBytes(folder.file("Tavik.csv")), kSmallSetCsv) << "round " << round;
  }
  EXPECT_EQ(temporaryOutputFiles(folder.path()), std::vector<std::string>{});
}

TEST(EndToEndTest, AFullDiskLeavesTheEarlierOutput) {
  // Wine's own files would meet the limit too.
  if (underWine()) GTEST_SKIP() << "a file size limit of its own";
  ScratchFolder folder;
  writeSmallSet(folder);
  // About 16 KB of rows, over a limit of 8 KiB on every file the program
  // writes, as on a full disk: the write past it fails, since the program
  // ignores SIGXFSZ, after part of the rows reached the file.
  TripFields trip;
  trip.departure = std::string(60, 'd');
  trip.arrival = std::string(60, 'a');
  ASSERT_TRUE(writeFileBytes(folder.file(kDatabaseFiles[kTrip]),
                             tripDatabase(std::vector<TripFields>(120, trip))));
  ASSERT_TRUE(writeFileBytes(folder.file("Tavik.csv"), std::string(20000, 'o')));
  const std::string limited = "ulimit -f 16; " + programUnderTest();
  for (const char* format : {"-f:sjis", "-f:utf8"}) {
    const Outcome outcome = runIn(folder, limited, {format});
    EXPECT_EQ(outcome.exitStatus, 255) << format;
    EXPECT_EQ(outcome.console, kCannotWrite) << format;
    EXPECT_EQ(readFileBytes(folder.file("Tavik.csv")), std::string(20000, 'o')) << format;
    EXPECT_EQ(temporaryOutputFiles(folder.path()), std::vector<std::string>{}) << format;
  }
  // With room enough the same run succeeds.
  const Outcome roomy = runIn(folder, "ulimit -f 1024; " + programUnderTest(), {});
  EXPECT_EQ(roomy.exitStatus, 0);
  EXPECT_GT(readFileBytes(folder.file("Tavik.csv")).size(), 16000u);
}

TEST(EndToEndTest, TheOutputIsReplacedWholeOrLeftAsItWas) {
  ScratchFolder folder;
  writeSmallSet(folder);
  const std::string csv = folder.file("Tavik.csv");
  ASSERT_TRUE(writeFileBytes(csv, "the earlier output"));
  EXPECT_EQ(convertIn(folder).exitStatus, 0);
  EXPECT_EQ(readFileBytes(csv), kSmallSetCsv);
  // A refused database: the file as it was.
  const std::string categoriesPath = folder.file(kDatabaseFiles[kCategory]);
  const std::string categories = readFileBytes(categoriesPath);
  ASSERT_TRUE(writeFileBytes(categoriesPath, "short"));
  EXPECT_EQ(convertIn(folder).exitStatus, 255);
  EXPECT_EQ(readFileBytes(csv), kSmallSetCsv);
  ASSERT_TRUE(writeFileBytes(categoriesPath, categories));
  // A refused output: nothing changed, nothing created.
  ASSERT_TRUE(writeFileBytes(csv, "the earlier output"));
  const auto before = snapshot(folder.path());
  EXPECT_EQ(convertIn(folder, {"-o:TavikDB.PDB"}).exitStatus, 255);
  EXPECT_EQ(convertIn(folder, {"-o:missing/Tavik.csv"}).exitStatus, 255);
  EXPECT_EQ(snapshot(folder.path()), before);
  // A device is written straight, with nothing beside it.
  EXPECT_EQ(convertIn(folder, {underWine() ? "-o:NUL" : "-o:/dev/null"}).exitStatus, 0);
  EXPECT_EQ(snapshot(folder.path()), before);
}

TEST(EndToEndTest, ConvertsTheExamplesAsCommitted) {
  ScratchFolder folder;
  const Outcome outcome =
      convertIn(folder, {"-i:" EXAMPLES_DIR, "-o:" + folder.file("examples.csv")});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(readFileBytes(folder.file("examples.csv")),
            readFileBytes(EXAMPLES_DIR "/expected.csv"));
  const Outcome utf8 =
      convertIn(folder, {"-i:" EXAMPLES_DIR, "-o:" + folder.file("examples-utf8.csv"), "-f:utf8"});
  EXPECT_EQ(utf8.exitStatus, 0);
  EXPECT_EQ(readFileBytes(folder.file("examples-utf8.csv")),
            readFileBytes(EXAMPLES_DIR "/expected-utf8.csv"));
}

// The largest set's trip database is several read windows long, so records
// cross from one window into the next; a Windows build, whose C library
// reads and seeks differently, has to write what this platform's build does.
TEST(EndToEndTest, AnotherBuildConvertsTheLargestSetAsThisOneDoes) {
  if (std::getenv("TAVIK2CSV_PROGRAM") == nullptr) GTEST_SKIP() << "no other build to compare";
  ScratchFolder folder;
  std::filesystem::create_directory(folder.file("表"));
  ASSERT_EQ(
      runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {"--largest", folder.file("表")}).exitStatus, 0);
  for (const char* format : {"-f:sjis", "-f:utf8"}) {
    ASSERT_EQ(
        runIn(folder, "'" TAVIK2CSV_BINARY "'", {"-i:表", "-o:native.csv", format}).exitStatus, 0);
    const Outcome outcome = convertIn(folder, {"-i:表", "-o:表/Tavik.csv", format});
    EXPECT_EQ(outcome.exitStatus, 0) << format;
    const std::string expected = readFileBytes(folder.file("native.csv"));
    EXPECT_GT(expected.size(), 600000u) << format;
    EXPECT_TRUE(readFileBytes(folder.file("表/Tavik.csv")) == expected) << format;
  }
}

TEST(EndToEndTest, ExampleDatabasesAreWhatTheGeneratorWrites) {
  ScratchFolder folder;
  const Outcome help = runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.console.rfind("usage: make_examples", 0), 0u) << help.console;
  EXPECT_FALSE(std::filesystem::exists(folder.file("--help")));
  ASSERT_EQ(runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {folder.path()}).exitStatus, 0);
  for (const char* name : kDatabaseFiles) {
    const std::string generated = readFileBytes(folder.file(name));
    EXPECT_FALSE(generated.empty()) << name;
    EXPECT_EQ(generated, readFileBytes(std::string(EXAMPLES_DIR "/") + name)) << name;
  }
}

TEST(EndToEndTest, FuzzSeedsAreWhatTheGeneratorWrites) {
  ScratchFolder folder;
  ASSERT_EQ(runIn(folder, "'" MAKE_EXAMPLES_BINARY "'", {"--fuzz-seeds", folder.path()}).exitStatus,
            0);
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_DIR "/corpus")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(readFileBytes(entry.path().string()), readFileBytes(folder.file(name))) << name;
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace
