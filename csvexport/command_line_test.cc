#include "csvexport/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "tavik2csv");
  return parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineTest, ChoosesPathsByTheFirstThreeCharacters) {
  struct Case {
    std::vector<const char*> arguments;
    const char* outputPath;
    const char* inputFolder;
  };
  const Case cases[] = {
      {{}, "Tavik.csv", ""},
      {{"-o:out/trips.csv"}, "out/trips.csv", ""},
      {{"-o:first.csv", "-o:second.csv"}, "second.csv", ""},
      {{"-o:"}, "", ""},
      {{"-o:-o:x"}, "-o:x", ""},
      {{"-O:x.csv", "/o:x.csv", "-o", "x.csv", "-ox.csv", "-"}, "Tavik.csv", ""},
      {{"-i:data", "-o:a.csv"}, "a.csv", "data"},
      {{"-i:first", "-i:"}, "Tavik.csv", ""},
      {{"-I:data", "-i"}, "Tavik.csv", ""},
  };
  for (const Case& c : cases) {
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_STREQ(commandLine.outputPath, c.outputPath);
    EXPECT_STREQ(commandLine.inputFolder, c.inputFolder);
  }
}

TEST(CommandLineTest, ChoosesTheFormatAndIgnoresUnknownOnes) {
  struct Case {
    std::vector<const char*> arguments;
    CsvFormat format;
  };
  const Case cases[] = {
      {{}, CsvFormat::shiftJis},
      {{"-f:utf8"}, CsvFormat::utf8},
      {{"-f:UTF-8"}, CsvFormat::utf8},
      {{"-f:Utf8"}, CsvFormat::utf8},
      {{"-f:utf8", "-f:SJIS"}, CsvFormat::shiftJis},
      {{"-f:utf8", "-f:latin1"}, CsvFormat::utf8},
      {{"-f:utf8", "-f:"}, CsvFormat::utf8},
      {{"-f:utf16"}, CsvFormat::shiftJis},
      {{"-f:utf8x"}, CsvFormat::shiftJis},
      {{"-F:utf8", "/f:utf8", "-f", "utf8"}, CsvFormat::shiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.arguments).format, c.format) << c.arguments.size();
  }
}

}  // namespace
