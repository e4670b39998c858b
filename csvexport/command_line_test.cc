/*
 * Feeds argument lists to readCommandLine and compares the CommandLine it fills with tables of
 * expected values. The helper read() puts a program name in front, so the tables hold just what a
 * user would type, and indexes in them count from the first such argument. Option tests run in
 * whatever directory the test program was started in, and count on "no-such-folder" being absent
 * there. Tests of paths given alone need real files, so their fixture builds a scratch folder and
 * makes it the working directory until TearDown. One test prints the usage into memory and checks
 * its lines against the format table.
 */
#include "csvexport/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "csvexport/usage.h"
#include "testing/file_bytes.h"
#include "testing/scratch_folder.h"

namespace {

// The result may point into the argument strings or into its own buffers, so the strings must
// outlive it and the CommandLine must be kept while its paths are read. The vector itself may go
// at return: it holds pointers, not the characters.
std::unique_ptr<CommandLine> read(std::vector<const char*> arguments,
                                  PathSyntax syntax = PathSyntax::posix) {
  arguments.insert(arguments.begin(), "tavik2csv");
  auto commandLine = std::make_unique<CommandLine>();
  readCommandLine(static_cast<int>(arguments.size()), arguments.data(), syntax, commandLine.get());
  return commandLine;
}

TEST(CommandLineTest, ChoosesPathsByTheFirstThreeCharacters) {
  struct Case {
    std::vector<const char*> arguments;
    const char* outputPath;
    const char* inputFolder;
  };
  // Just the first three characters are cut off, so "-o:-o:x" names the file "-o:x". A bare "-o:"
  // with nothing after it is accepted as an empty path. With "-i:no-such-folder" and then "-i:",
  // the missing folder is not refused, because the later option has replaced it before the check
  // counts.
  const Case cases[] = {
      {{}, "Tavik.csv", ""},
      {{"-o:out/trips.csv"}, "out/trips.csv", ""},
      {{"-o:first.csv", "-o:second.csv"}, "second.csv", ""},
      {{"-o:"}, "", ""},
      {{"-o:-o:x"}, "-o:x", ""},
      {{"-i:.", "-o:a.csv"}, "a.csv", "."},
      {{"-i:no-such-folder", "-i:"}, "Tavik.csv", ""},
      // An empty -i: before another option is the current folder still.
      {{"-i:", "-o:a.csv"}, "a.csv", ""},
  };
  for (const Case& c : cases) {
    const auto commandLine = read(c.arguments);
    EXPECT_EQ(commandLine->action, CommandAction::convert);
    EXPECT_STREQ(commandLine->outputPath, c.outputPath);
    EXPECT_STREQ(commandLine->inputFolder, c.inputFolder);
    EXPECT_FALSE(commandLine->outputIsStandardOutput);
  }
  EXPECT_TRUE(read({"-o:-"})->outputIsStandardOutput);
  // The later -o: must clear the flag as well as replace the path, or the file named last would
  // not be written.
  EXPECT_FALSE(read({"-o:-", "-o:a.csv"})->outputIsStandardOutput);
}

TEST(CommandLineTest, ChoosesTheFormatInAnyLetterCase) {
  // The name matches with a hyphen too: "UTF-8" and "utf8" choose the same format.
  const std::pair<std::vector<const char*>, OutputFormat> cases[] = {
      {{}, OutputFormat::sjis},
      {{"-f:utf8"}, OutputFormat::utf8},
      {{"-f:UTF-8"}, OutputFormat::utf8},
      {{"-f:Utf8"}, OutputFormat::utf8},
      {{"-f:utf8", "-f:SJIS"}, OutputFormat::sjis},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.first)->format, c.second);
}

// Every format of the build, as its entry describes it: reached by its
// word in upper case as in lower, and writing its own file by default.
TEST(CommandLineTest, EveryFormatOfTheBuildIsChosenByItsNameAndNamesItsFile) {
  // Without this guard an empty table would let the loop below pass with nothing checked.
  ASSERT_GE(outputFormats().count, 2);
  for (const OutputFormatEntry& entry : outputFormats()) {
    std::string upper = entry.name;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper = "-f:" + upper;
    const auto commandLine = read({upper.c_str()});
    EXPECT_EQ(commandLine->action, CommandAction::convert) << upper;
    EXPECT_EQ(commandLine->format, entry.format) << upper;
    EXPECT_STREQ(commandLine->outputPath, entry.defaultFile) << upper;
    // Compares addresses: the lookup must return the table's own entry, not a copy. Two entries
    // sharing one format would fail here, since the lookup can give just one of them.
    EXPECT_EQ(&outputFormat(entry.format), &entry) << entry.name;
  }
  EXPECT_STREQ(read({})->outputPath, outputFormat(kDefaultFormat).defaultFile);
  EXPECT_STREQ(outputFormat(kDefaultFormat).name, "sjis");
}

// --help names every format of the build, in the table's order, each on a
// line of its own.
TEST(CommandLineTest, UsageListsEveryFormatOfTheBuild) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* console = open_memstream(&text, &length);
  ASSERT_NE(console, nullptr);
  printUsage(console);
  // Closing the stream brings text and length up to date, so both are read after it. The buffer
  // then belongs to the test, which copies it and frees it.
  std::fclose(console);
  const std::string usage(text, length);
  std::free(text);
  std::size_t previous = 0;
  for (const OutputFormatEntry& entry : outputFormats()) {
    // The line break in front and the space behind keep a mention inside a sentence, or a longer
    // name beginning with this one, from counting as the format's line.
    const std::size_t at = usage.find(std::string("\n  -f:") + entry.name + " ");
    ASSERT_NE(at, std::string::npos) << entry.name;
    // Rising positions prove the table's order, and starting from 0 also requires some text before
    // the first format.
    EXPECT_GT(at, previous) << entry.name;
    previous = at;
  }
  EXPECT_NE(usage.find("\n  --version "), std::string::npos);
}

TEST(CommandLineTest, UsageAndVersionWinOverEverythingElse) {
  // The mistakes "-O:typo" and "no-such-folder" do not stop a later --help or --version. These
  // words are matched whole and in lower case: "-help" is not taken for "-h". All rows run with
  // the posix syntax, so "/?" asks for the usage even where "/" starts a path.
  const std::pair<std::vector<const char*>, CommandAction> cases[] = {
      {{"--help"}, CommandAction::showUsage},
      {{"-h"}, CommandAction::showUsage},
      {{"-?"}, CommandAction::showUsage},
      {{"/?"}, CommandAction::showUsage},
      {{"-o:x.csv", "--version"}, CommandAction::showVersion},
      {{"-O:typo", "--help", "--version"}, CommandAction::showUsage},
      {{"no-such-folder", "--version"}, CommandAction::showVersion},
      {{"--HELP"}, CommandAction::refuse},
      {{"-help"}, CommandAction::refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.first)->action, c.second) << c.first[0];
}

TEST(CommandLineTest, RefusesMistakesNamingTheArgumentAndTheOptionMeant) {
  struct Case {
    std::vector<const char*> arguments;
    PathSyntax syntax;
    ArgumentProblem problem;
    int named;  // which argument the refusal names
    const char* meant;
  };
  const PathSyntax posix = PathSyntax::posix;
  const PathSyntax windows = PathSyntax::windows;
  // When a path stands apart from its option, the refusal names the option: for "-o:" followed by
  // "四月.csv" that is argument 0, not the path.
  const Case cases[] = {
      {{"-O:x.csv"}, posix, ArgumentProblem::unknownOption, 0, "-o:"},
      {{"-o", "x.csv"}, posix, ArgumentProblem::unknownOption, 0, "-o:"},
      {{"--output=x.csv"}, posix, ArgumentProblem::unknownOption, 0, "-o:"},
      {{"-f", "utf8"}, posix, ArgumentProblem::unknownOption, 0, "-f:"},
      {{"-x"}, posix, ArgumentProblem::unknownOption, 0, nullptr},
      {{"/o:x.csv"}, windows, ArgumentProblem::unknownOption, 0, "-o:"},
      {{"-o:a.csv", "-I:data"}, posix, ArgumentProblem::unknownOption, 1, "-i:"},
      // Typed with the input method on: UTF-8 on a terminal.
      {{"－ｏ：四月.csv"}, posix, ArgumentProblem::fullWidthOption, 0, "-o:"},
      {{"-o：四月.csv"}, posix, ArgumentProblem::fullWidthOption, 0, "-o:"},
      {{"ーi:data"}, posix, ArgumentProblem::fullWidthOption, 0, "-i:"},
      {{"−−ｈｅｌｐ"}, posix, ArgumentProblem::fullWidthOption, 0, "--help"},
      {{"／ｏ：x"}, windows, ArgumentProblem::fullWidthOption, 0, "-o:"},
      {{"-f:xyz"}, posix, ArgumentProblem::unknownFormat, 0, nullptr},
      {{"-f:"}, posix, ArgumentProblem::unknownFormat, 0, nullptr},
      {{"-i:", "C:\\x"}, windows, ArgumentProblem::pathApartFromOption, 0, nullptr},
      {{"-o:", "四月.csv"}, posix, ArgumentProblem::pathApartFromOption, 0, nullptr},
      {{"no-such-folder"}, posix, ArgumentProblem::pathNotFound, 0, nullptr},
      // A mistyped -i: folder, or a file there: the later -i: counts.
      {{"-i:no-such-folder"}, posix, ArgumentProblem::pathNotFound, 0, nullptr},
      {{"-i:.", "-i:no-such-folder"}, posix, ArgumentProblem::pathNotFound, 1, nullptr},
      {{"-o:a.csv", "-i:/dev/null"}, posix, ArgumentProblem::pathNotFound, 1, nullptr},
  };
  for (const Case& c : cases) {
    const auto commandLine = read(c.arguments, c.syntax);
    EXPECT_EQ(commandLine->action, CommandAction::refuse) << c.arguments[0];
    EXPECT_EQ(commandLine->problem, c.problem) << c.arguments[0];
    EXPECT_STREQ(commandLine->problemArgument, c.arguments[static_cast<std::size_t>(c.named)])
        << c.arguments[0];
    // EXPECT_STREQ takes null pointers: two nulls are equal, and null differs from any string, so
    // a row with nullptr demands that no option is suggested.
    EXPECT_STREQ(commandLine->meantOption, c.meant) << c.arguments[0];
  }
}

// Paths given alone: run inside a scratch folder holding a backup folder
// "表" (whose Shift_JIS ends in 0x5C) with two databases, and another.
class DroppedPathTest : public testing::Test {
 protected:
  // The databases hold the single byte "x", so the tests that accept them show that a file is
  // judged by its name, not its content. The lower-case "tavikway.pdb" shows that letter case in
  // that name does not matter.
  void SetUp() override {
    std::filesystem::create_directories(folder_.file("表/sub"));
    std::filesystem::create_directories(folder_.file("other"));
    for (const char* name :
         {"表/TavikDB.PDB", "表/tavikway.pdb", "表/notes.txt", "other/TavikCat.PDB"}) {
      ASSERT_TRUE(writeFileBytes(folder_.file(name), "x"));
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  // The working directory belongs to the whole process, so later tests depend on its being put
  // back. TearDown runs before folder_ is destroyed, so the process has left the folder by then.
  void TearDown() override { std::filesystem::current_path(previous_); }

  ScratchFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(DroppedPathTest, AFolderOrItsDatabasesAreTheInput) {
  struct Case {
    std::vector<const char*> arguments;
    const char* inputFolder;
    const char* outputPath;
  };
  // The input folder keeps the spelling of the first path: "表" stays as typed, while a file gives
  // everything up to its last slash, "表/". The output adds a slash just where one is missing.
  // "表/sub/../tavikway.pdb" is accepted beside "表/TavikDB.PDB" although the folder parts differ as
  // text, so comparing strings would not be enough.
  const Case cases[] = {
      {{"表"}, "表", "表/Tavik.csv"},
      {{"表/"}, "表/", "表/Tavik.csv"},
      {{"-f:utf8", "表"}, "表", "表/Tavik.csv"},
      {{"表", "-o:out.csv"}, "表", "out.csv"},
      {{"表/TavikDB.PDB"}, "表/", "表/Tavik.csv"},
      {{"表/TavikDB.PDB", "表/tavikway.pdb"}, "表/", "表/Tavik.csv"},
      {{"表/TavikDB.PDB", "表/sub/../tavikway.pdb"}, "表/", "表/Tavik.csv"},
      {{"表", "表/TavikDB.PDB"}, "表", "表/Tavik.csv"},
      {{"other/TavikCat.PDB"}, "other/", "other/Tavik.csv"},
  };
  for (const Case& c : cases) {
    const auto commandLine = read(c.arguments);
    EXPECT_EQ(commandLine->action, CommandAction::convert) << c.arguments[0];
    EXPECT_STREQ(commandLine->inputFolder, c.inputFolder) << c.arguments[0];
    EXPECT_STREQ(commandLine->outputPath, c.outputPath) << c.arguments[0];
  }
}

TEST_F(DroppedPathTest, RefusesWhatNoDroppedFolderMeans) {
  struct Case {
    std::vector<const char*> arguments;
    ArgumentProblem problem;
    int named;
  };
  // An existing file with another name is not a database, while a database's name with no file
  // behind it is not found. When -i: and a path clash, the path is named whichever came first, and
  // even an empty -i: clashes. For two folders, the second path is named.
  const Case cases[] = {
      {{"表/notes.txt"}, ArgumentProblem::notADatabase, 0},
      {{"/dev/null"}, ArgumentProblem::notADatabase, 0},
      {{"表/TavikPay.PDB"}, ArgumentProblem::pathNotFound, 0},
      {{"表/TavikDB.PDB", "other/TavikCat.PDB"}, ArgumentProblem::pathsInOtherFolders, 1},
      {{"表", "other"}, ArgumentProblem::pathsInOtherFolders, 1},
      {{"-i:other", "表"}, ArgumentProblem::pathAndInputFolder, 1},
      {{"表", "-i:"}, ArgumentProblem::pathAndInputFolder, 0},
  };
  for (const Case& c : cases) {
    const auto commandLine = read(c.arguments);
    EXPECT_EQ(commandLine->action, CommandAction::refuse) << c.arguments[0];
    EXPECT_EQ(commandLine->problem, c.problem) << c.arguments[0];
    EXPECT_STREQ(commandLine->problemArgument, c.arguments[static_cast<std::size_t>(c.named)]);
  }
}

}  // namespace
