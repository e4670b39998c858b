// Times programs against one another, each started directly, without a
// shell (see bench/command_list.h for the command line).
//
// The harness pins itself, and so every program it starts, to one CPU.
// After the warm-up rounds, each round starts every program once, in an
// order shuffled afresh, and times it from just before fork to just after
// wait4 has reaped it. A program's standard output, when it is a file, is
// opened and emptied between fork and exec, inside the timed span, as a
// program that creates its own output file does it inside its run.
//
// Reports per program the median time, the median over rounds of its time
// divided by its reference's time in the same round, with the quartiles
// of that ratio, the peak resident memory as wait4 tells it (ru_maxrss,
// the largest over the rounds) and exactly (see exactPeakKib). A program
// that exits other than with status 0 stops the benchmark with exit
// status 1.
//
// fork rather than posix_spawn: the kernel counts the memory a process
// held before exec in its ru_maxrss. posix_spawn shares the harness's
// memory until exec, some 800 KiB of it, mostly its own program text; a
// forked copy holds only the pages the harness has written, about 150 KiB,
// which the report states.

#include <fcntl.h>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/command_list.h"
#include "bench/round_statistics.h"

namespace {

struct Launch {
  const BenchCommand* command = nullptr;
  std::string programPath;
  std::vector<char*> argv;           // into command->words, ending with nullptr
  const char* stdoutPath = nullptr;  // the file or /dev/null
  int stdoutFlags = 0;
  std::vector<double> times;  // microseconds, one per timed round
  long peakKib = 0;
  long exactPeakKib = -1;  // -1: not measured
};

// Pins the harness to `requested`, or with -1 to the highest-numbered CPU
// it may run on (the first ones take most interrupts). Returns the CPU, or
// -1 when pinning failed.
int pinToOneCpu(int requested) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  int cpu = requested;
  if (cpu < 0) {
    for (int i = 0; i < CPU_SETSIZE; ++i) {
      if (CPU_ISSET(i, &allowed)) cpu = i;
    }
  }
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) return -1;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

// The file that runs for `word`: itself when it holds a '/', otherwise the
// first executable of that name in PATH. Empty when there is none. Looked
// up here so that the search is not timed.
std::string findProgram(const std::string& word) {
  if (word.find('/') != std::string::npos) return word;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
    if (folder.empty()) folder = ".";
    std::string candidate = folder;
    candidate += '/';
    candidate += word;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

bool prepareLaunch(const BenchCommand& command, Launch* launch) {
  launch->command = &command;
  launch->programPath = findProgram(command.words[0]);
  if (launch->programPath.empty()) {
    std::fprintf(stderr, "harness: %s: cannot find %s\n", command.name.c_str(),
                 command.words[0].c_str());
    return false;
  }
  for (const std::string& word : command.words) {
    launch->argv.push_back(const_cast<char*>(word.c_str()));
  }
  launch->argv.push_back(nullptr);
  const bool toFile = !command.stdoutPath.empty();
  launch->stdoutPath = toFile ? command.stdoutPath.c_str() : "/dev/null";
  launch->stdoutFlags = toFile ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY;
  return true;
}

// What failed in the child before exec, sent to the harness through a
// pipe that exec closes: a stage, then errno in four bytes.
enum StartStage : unsigned char { kOpeningStdin = 1, kOpeningStdout, kStarting };
constexpr std::size_t kStartReportBytes = 5;

bool openAs(int target, const char* path, int flags) {
  const int fd = open(path, flags, 0666);
  if (fd < 0) return false;
  if (fd == target) return true;
  const bool moved = dup2(fd, target) == target;
  close(fd);
  return moved;
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeProgram(const Launch& launch, int reportPipe) {
  unsigned char stage = kOpeningStdin;
  if (openAs(0, "/dev/null", O_RDONLY)) {
    stage = kOpeningStdout;
    if (openAs(1, launch.stdoutPath, launch.stdoutFlags)) {
      stage = kStarting;
      execve(launch.programPath.c_str(), launch.argv.data(), environ);
    }
  }
  const auto error = static_cast<std::uint32_t>(errno);
  const unsigned char report[kStartReportBytes] = {stage, static_cast<unsigned char>(error & 0xFF),
                                                   static_cast<unsigned char>(error >> 8 & 0xFF),
                                                   static_cast<unsigned char>(error >> 16 & 0xFF),
                                                   static_cast<unsigned char>(error >> 24)};
  const ssize_t ignored = write(reportPipe, report, sizeof report);
  (void)ignored;
  _exit(127);
}

// Reads the child's report: true when exec succeeded (the pipe closed with
// nothing in it), otherwise says what failed.
bool startedFine(const Launch& launch, int reportPipe) {
  unsigned char report[kStartReportBytes];
  std::size_t length = 0;
  while (length < sizeof report) {
    const ssize_t count = read(reportPipe, report + length, sizeof report - length);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    length += static_cast<std::size_t>(count);
  }
  if (length == 0) return true;
  int error = 0;
  if (length == sizeof report) {
    error = static_cast<int>(
        static_cast<std::uint32_t>(report[1]) | static_cast<std::uint32_t>(report[2]) << 8 |
        static_cast<std::uint32_t>(report[3]) << 16 | static_cast<std::uint32_t>(report[4]) << 24);
  }
  const char* what = report[0] == kOpeningStdin    ? "cannot open /dev/null"
                     : report[0] == kOpeningStdout ? "cannot open its standard output"
                                                   : "cannot start";
  std::fprintf(stderr, "harness: %s %s: %s\n", launch.command->name.c_str(), what,
               std::strerror(error));
  return false;
}

double microsecondsBetween(const timespec& start, const timespec& end) {
  const std::int64_t nanoseconds =
      (static_cast<std::int64_t>(end.tv_sec) - static_cast<std::int64_t>(start.tv_sec)) *
          1000000000 +
      (static_cast<std::int64_t>(end.tv_nsec) - static_cast<std::int64_t>(start.tv_nsec));
  return static_cast<double>(nanoseconds) / 1000.0;
}

// Runs the program once. Returns false, having said why, when it cannot
// be started or does not exit with status 0.
bool runOnce(const Launch& launch, const char* roundLabel, double* microseconds, long* peakKib) {
  const char* name = launch.command->name.c_str();
  int reportPipe[2];
  if (pipe2(reportPipe, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "harness: no pipe: %s\n", std::strerror(errno));
    return false;
  }
  timespec start;
  timespec end;
  int status = 0;
  rusage usage;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) becomeProgram(launch, reportPipe[1]);
  const int forkError = errno;
  close(reportPipe[1]);
  const bool started = child > 0 && startedFine(launch, reportPipe[0]);
  pid_t reaped = child;
  if (child > 0) {
    do {
      reaped = wait4(child, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  close(reportPipe[0]);
  if (child < 0) {
    std::fprintf(stderr, "harness: %s: cannot fork: %s\n", name, std::strerror(forkError));
    return false;
  }
  if (!started) return false;
  if (reaped != child) {
    std::fprintf(stderr, "harness: %s: wait4 failed: %s\n", name, std::strerror(errno));
    return false;
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "harness: %s was killed by signal %d (%s); benchmark stopped\n", name,
                 WTERMSIG(status), roundLabel);
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "harness: %s exited with status %d (%s); benchmark stopped\n", name,
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1, roundLabel);
    return false;
  }
  *microseconds = microsecondsBetween(start, end);
  *peakKib = usage.ru_maxrss;
  return true;
}

// The figure on the line of `field` ("VmHWM:", "Rss:") in the /proc file
// `path`, in KiB, or -1 where there is none.
long procFigureKib(const char* path, const char* field) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return -1;
  const std::size_t length = std::strlen(field);
  long found = -1;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, field, length) == 0) found = std::strtol(line + length, nullptr, 10);
  }
  std::fclose(file);
  return found;
}

// The program's peak resident memory, exactly: one more run, stopped by
// ptrace as it is about to exit, when /proc still shows its memory whole
// (VmHWM, and the page tables' own count in smaps_rollup). ru_maxrss is
// not exact: Linux counts a process's resident pages per CPU and adds them
// to the process's total in batches of 32, and the figure misses what no
// batch has carried over yet (seen here: a program that touched 0, 8 or
// 16 pages more gave the same ru_maxrss, one that touched 24 to 48 more a
// figure 128 KiB higher).
// Untimed, as ptrace slows the run. -1 where the system refuses ptrace.
long exactPeakKib(const Launch& launch) {
  int reportPipe[2];
  if (pipe2(reportPipe, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Stopped by the exec, for the harness to ask for the exit's stop.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
    becomeProgram(launch, reportPipe[1]);
  }
  close(reportPipe[1]);
  close(reportPipe[0]);
  if (child < 0) return -1;
  long peak = -1;
  int status = 0;
  bool first = true;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    int deliver = 0;
    if (first) {
      first = false;
      ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    } else if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
      char path[64];
      std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(child));
      const long highWater = procFigureKib(path, "VmHWM:");
      std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", static_cast<int>(child));
      const long resident = procFigureKib(path, "Rss:");
      peak = highWater > resident ? highWater : resident;
    } else {
      deliver = WSTOPSIG(status);
    }
    // ptrace takes the signal to deliver in its pointer argument.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

// A fixed-seed generator (splitmix64): every run shuffles alike.
std::uint64_t nextRandom(std::uint64_t* state) {
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

void shuffle(std::vector<std::size_t>* order, std::uint64_t* state) {
  for (std::size_t i = order->size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(nextRandom(state) % i);
    std::swap((*order)[i - 1], (*order)[j]);
  }
}

// Runs the warm-up rounds, then the timed ones.
bool runRounds(const HarnessSettings& settings, std::vector<Launch>* launches) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < launches->size(); ++i) order.push_back(i);
  std::uint64_t randomState = 20260406;
  const int total = settings.warmupRounds + settings.rounds;
  for (int round = 0; round < total; ++round) {
    const bool timed = round >= settings.warmupRounds;
    char label[64];
    if (timed) {
      std::snprintf(label, sizeof label, "round %d of %d", round - settings.warmupRounds + 1,
                    settings.rounds);
    } else {
      std::snprintf(label, sizeof label, "warm-up round %d of %d", round + 1,
                    settings.warmupRounds);
    }
    shuffle(&order, &randomState);
    for (const std::size_t index : order) {
      Launch& launch = (*launches)[index];
      double microseconds = 0;
      long peakKib = 0;
      if (!runOnce(launch, label, &microseconds, &peakKib)) return false;
      if (!timed) continue;
      launch.times.push_back(microseconds);
      if (peakKib > launch.peakKib) launch.peakKib = peakKib;
    }
  }
  return true;
}

// The share of every program's ru_maxrss that is the harness's: the peak
// of a forked copy of it that exits at once, without exec. 0 when unknown.
long forkShareKib() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child < 0) return 0;
  int status = 0;
  rusage usage;
  pid_t reaped = 0;
  do {
    reaped = wait4(child, &status, 0, &usage);
  } while (reaped < 0 && errno == EINTR);
  return reaped == child ? usage.ru_maxrss : 0;
}

void printReport(const HarnessSettings& settings, int cpu, const std::vector<Launch>& launches) {
  int nameWidth = 4;
  for (const Launch& launch : launches) {
    const int length = static_cast<int>(launch.command->name.size());
    if (length > nameWidth) nameWidth = length;
  }
  const long share = forkShareKib();
  std::printf("%d rounds after %d warm-up rounds, on CPU %d\n", settings.rounds,
              settings.warmupRounds, cpu);
  std::printf("%-*s %10s %7s %8s %8s  %-*s %9s %9s\n", nameWidth, "name", "median_us", "ratio",
              "ratio_q1", "ratio_q3", nameWidth, "against", "peak_kib", "exact_kib");
  for (std::size_t i = 0; i < launches.size(); ++i) {
    const Launch& launch = launches[i];
    const Spread time = spreadOf(launch.times);
    char peak[32];
    // At or below the harness's share, the figure may be the harness's.
    std::snprintf(peak, sizeof peak, "%s%ld", launch.peakKib <= share ? "<=" : "", launch.peakKib);
    char exact[32] = "-";
    if (launch.exactPeakKib >= 0) std::snprintf(exact, sizeof exact, "%ld", launch.exactPeakKib);
    const auto against = static_cast<std::size_t>(launch.command->against);
    if (against == i) {
      std::printf("%-*s %10.1f %7s %8s %8s  %-*s %9s %9s\n", nameWidth,
                  launch.command->name.c_str(), time.median, "-", "-", "-", nameWidth, "-", peak,
                  exact);
      continue;
    }
    const Spread ratio = spreadOf(roundRatios(launch.times, launches[against].times));
    std::printf("%-*s %10.1f %7.3f %8.3f %8.3f  %-*s %9s %9s\n", nameWidth,
                launch.command->name.c_str(), time.median, ratio.median, ratio.lowerQuartile,
                ratio.upperQuartile, nameWidth, launches[against].command->name.c_str(), peak,
                exact);
  }
  std::printf("harness share of peak RSS %ld KiB; a program's peak at or below it is marked <=\n",
              share);
}

}  // namespace

int main(int argc, char** argv) {
  HarnessSettings settings;
  std::string error;
  if (!parseHarnessArguments(argc, argv, &settings, &error)) {
    std::fprintf(stderr,
                 "harness: %s\nusage: harness [--rounds=N] [--warmup=N] [--cpu=N] "
                 "-- NAME [--against=NAME] [--stdout=PATH] PROGRAM [ARGUMENT...] [-- ...]\n",
                 error.c_str());
    return 2;
  }
  const int cpu = pinToOneCpu(settings.cpu);
  if (cpu < 0) {
    std::fprintf(stderr, "harness: cannot pin to one CPU\n");
    return 2;
  }
  // Sized once: the launches must not move, their argument lists point
  // into the commands.
  std::vector<Launch> launches(settings.commands.size());
  for (std::size_t i = 0; i < settings.commands.size(); ++i) {
    if (!prepareLaunch(settings.commands[i], &launches[i])) return 2;
    launches[i].times.reserve(static_cast<std::size_t>(settings.rounds));
  }
  if (!runRounds(settings, &launches)) return 1;
  for (Launch& launch : launches) launch.exactPeakKib = exactPeakKib(launch);
  printReport(settings, cpu, launches);
  return 0;
}
