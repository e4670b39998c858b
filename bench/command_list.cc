#include "bench/command_list.h"

#include <cstring>

namespace {

constexpr char kSeparator[] = "--";
constexpr char kAgainstOption[] = "--against=";
constexpr char kStdoutOption[] = "--stdout=";
constexpr int kMaxCount = 1000000000;

bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A decimal count from 0 to kMaxCount; false on anything else.
bool parseCount(const char* text, int* count) {
  if (*text == '\0') return false;
  int value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const int digit = *c - '0';
    if (value > (kMaxCount - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *count = value;
  return true;
}

bool parseOption(const char* argument, HarnessSettings* settings, std::string* error) {
  struct Option {
    const char* prefix;
    int* target;
    int least;
  };
  const Option options[] = {{"--rounds=", &settings->rounds, 1},
                            {"--warmup=", &settings->warmupRounds, 0},
                            {"--cpu=", &settings->cpu, 0}};
  for (const Option& option : options) {
    if (!startsWith(argument, option.prefix)) continue;
    int value = 0;
    if (!parseCount(argument + std::strlen(option.prefix), &value) || value < option.least) {
      *error = std::string("bad number in ") + argument;
      return false;
    }
    *option.target = value;
    return true;
  }
  *error = std::string("unknown option ") + argument;
  return false;
}

int findCommand(const std::vector<BenchCommand>& commands, const std::string& name) {
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Reads one command from arguments[*next], just past its "--", up to the
// next "--" or the end. `againstName` receives its --against name.
bool parseCommand(int argumentCount, const char* const* arguments, int* next, BenchCommand* command,
                  std::string* againstName, std::string* error) {
  int i = *next;
  if (i >= argumentCount || std::strcmp(arguments[i], kSeparator) == 0 || arguments[i][0] == '-' ||
      arguments[i][0] == '\0') {
    *error = "a command must start with its name";
    return false;
  }
  command->name = arguments[i++];
  for (; i < argumentCount && startsWith(arguments[i], "--") &&
         std::strcmp(arguments[i], kSeparator) != 0;
       ++i) {
    std::string* target = nullptr;
    const char* value = nullptr;
    if (startsWith(arguments[i], kAgainstOption)) {
      target = againstName;
      value = arguments[i] + std::strlen(kAgainstOption);
    } else if (startsWith(arguments[i], kStdoutOption)) {
      target = &command->stdoutPath;
      value = arguments[i] + std::strlen(kStdoutOption);
    }
    if (target == nullptr || *value == '\0') {
      *error = command->name + ": bad option " + arguments[i];
      return false;
    }
    *target = value;
  }
  for (; i < argumentCount && std::strcmp(arguments[i], kSeparator) != 0; ++i) {
    command->words.emplace_back(arguments[i]);
  }
  if (command->words.empty()) {
    *error = command->name + ": no program";
    return false;
  }
  *next = i;
  return true;
}

}  // namespace

bool parseHarnessArguments(int argumentCount, const char* const* arguments,
                           HarnessSettings* settings, std::string* error) {
  int i = 1;
  for (; i < argumentCount && std::strcmp(arguments[i], kSeparator) != 0; ++i) {
    if (!parseOption(arguments[i], settings, error)) return false;
  }
  std::vector<std::string> againstNames;
  while (i < argumentCount) {
    ++i;  // the "--"
    BenchCommand command;
    std::string againstName;
    if (!parseCommand(argumentCount, arguments, &i, &command, &againstName, error)) return false;
    if (findCommand(settings->commands, command.name) >= 0) {
      *error = "two commands named " + command.name;
      return false;
    }
    settings->commands.push_back(command);
    againstNames.push_back(againstName);
  }
  if (settings->commands.empty()) {
    *error = "no command to time";
    return false;
  }
  for (std::size_t c = 0; c < settings->commands.size(); ++c) {
    if (againstNames[c].empty()) {
      settings->commands[c].against = 0;
      continue;
    }
    const int against = findCommand(settings->commands, againstNames[c]);
    if (against < 0) {
      *error = settings->commands[c].name + ": no command named " + againstNames[c];
      return false;
    }
    settings->commands[c].against = against;
  }
  return true;
}
