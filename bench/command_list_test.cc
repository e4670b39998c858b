#include "bench/command_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool parse(std::vector<const char*> arguments, HarnessSettings* settings, std::string* error) {
  arguments.insert(arguments.begin(), "harness");
  return parseHarnessArguments(static_cast<int>(arguments.size()), arguments.data(), settings,
                               error);
}

TEST(CommandListTest, ReadsOptionsAndCommands) {
  HarnessSettings settings;
  std::string error;
  ASSERT_TRUE(parse({"--rounds=50", "--warmup=0", "--cpu=3",  //
                     "--",          "floor",      "bin/floor",        "out",
                     "123",  //
                     "--",          "cat",        "--stdout=cat.out", "--against=floor",
                     "cat",         "a",  //
                     "--",          "conv",       "--against=cat",    "bin/conv",
                     "-o:x",        "--x"},
                    &settings, &error))
      << error;
  EXPECT_EQ(settings.rounds, 50);
  EXPECT_EQ(settings.warmupRounds, 0);
  EXPECT_EQ(settings.cpu, 3);
  ASSERT_EQ(settings.commands.size(), 3u);
  const BenchCommand& floor = settings.commands[0];
  EXPECT_EQ(floor.name, "floor");
  EXPECT_EQ(floor.against, 0);
  EXPECT_EQ(floor.stdoutPath, "");
  EXPECT_EQ(floor.words, (std::vector<std::string>{"bin/floor", "out", "123"}));
  const BenchCommand& cat = settings.commands[1];
  EXPECT_EQ(cat.against, 0);
  EXPECT_EQ(cat.stdoutPath, "cat.out");
  EXPECT_EQ(cat.words, (std::vector<std::string>{"cat", "a"}));
  // Options come before the program only; later words are its own.
  const BenchCommand& conv = settings.commands[2];
  EXPECT_EQ(conv.against, 1);
  EXPECT_EQ(conv.words, (std::vector<std::string>{"bin/conv", "-o:x", "--x"}));
}

TEST(CommandListTest, DefaultsToAThousandRoundsAgainstTheFirstCommand) {
  HarnessSettings settings;
  std::string error;
  ASSERT_TRUE(parse({"--", "a", "true", "--", "b", "false"}, &settings, &error)) << error;
  EXPECT_EQ(settings.rounds, 1000);
  EXPECT_GT(settings.warmupRounds, 0);
  EXPECT_EQ(settings.cpu, -1);
  ASSERT_EQ(settings.commands.size(), 2u);
  EXPECT_EQ(settings.commands[1].against, 0);
}

TEST(CommandListTest, RefusesWhatItCannotRun) {
  struct Case {
    std::vector<const char*> arguments;
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {{}, "no command"},
      {{"--rounds=10"}, "no command"},
      {{"--rounds=0", "--", "a", "true"}, "--rounds=0"},
      {{"--rounds=", "--", "a", "true"}, "--rounds="},
      {{"--rounds=1x", "--", "a", "true"}, "--rounds=1x"},
      {{"--rounds=99999999999", "--", "a", "true"}, "--rounds=99999999999"},
      {{"--warmup=-1", "--", "a", "true"}, "--warmup=-1"},
      {{"--repeat=3", "--", "a", "true"}, "--repeat=3"},
      {{"stray", "--", "a", "true"}, "stray"},
      {{"--"}, "name"},
      {{"--", "--", "a", "true"}, "name"},
      {{"--", "--stdout=x", "true"}, "name"},
      {{"--", "a"}, "a: no program"},
      {{"--", "a", "--stdout=x"}, "a: no program"},
      {{"--", "a", "--stdout=", "true"}, "--stdout="},
      {{"--", "a", "--against=", "true"}, "--against="},
      {{"--", "a", "--verbose", "true"}, "--verbose"},
      {{"--", "a", "true", "--"}, "name"},
      {{"--", "a", "true", "--", "a", "false"}, "two commands named a"},
      {{"--", "a", "--against=b", "true"}, "a: no command named b"},
  };
  for (const Case& c : cases) {
    HarnessSettings settings;
    std::string error;
    EXPECT_FALSE(parse(c.arguments, &settings, &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
