#pragma once

// The programs that the probe measures. Each is started by the launcher (bench/figures/launch.c,
// built beside the probe) with posix_spawn, so that no measurement holds the copy of the
// probe, with its X connection, that a fork would make; the launcher notes the time just
// before the spawn.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/figures/probe/x_server.hpp"
#include "tests/support/process.hpp"

namespace kuimaru::figures {

// The launcher beside the probe.
std::filesystem::path launcher();

// A program started for a measurement, which cannot go on without it.
std::unique_ptr<testing::Process> start(const std::vector<std::string>& arguments,
                                        const testing::ProcessOptions& options = {});
void expect_clean_end(int status, const std::string& what);

// One program of a round: its name in the launcher's lines, its command, and a file removed
// before each of its runs.
struct Command {
  std::string name;
  std::vector<std::string> arguments;
  std::optional<std::filesystem::path> fresh = std::nullopt;
};

// The counted runs of one program, each from just before its spawn to the return of wait4.
struct Runs {
  std::vector<double> wall_ms, resident_kib, minor_faults;
};

// Runs the commands in turn, `rounds` times after one round that is not counted, all to their
// end, which must be clean; their output goes to `log`.
std::map<std::string, Runs> run_in_turn(int rounds, const std::vector<Command>& commands,
                                        const std::filesystem::path& log);

// The instructions that `runs` runs of the command carry out, in millions each, counted by
// valgrind (cachegrind without its cache model), from the dynamic loader's first on.
std::vector<double> instructions(const std::vector<std::string>& command, int runs,
                                 const std::filesystem::path& folder);

std::string read_file(const std::filesystem::path& file);

// A "Name:   value kB" line of a status file, /proc/<pid>/status or a thread's.
long status_field(const std::filesystem::path& status_file, const std::string& name);

// What the process has used of the CPU so far, all its threads together.
struct CpuUse {
  double stat_s = 0;       // utime + stime of /proc/<pid>/stat, in clock ticks' resolution
  double schedstat_s = 0;  // time on a CPU by the scheduler's account, in nanoseconds'
  long switches = 0;       // context switches: how often it ran again
  Clock::time_point at;
};
CpuUse cpu_use(pid_t pid);

// A pipe whose input end a child takes as a descriptor of its own.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int output() const { return ends_[0]; }
  int input() const { return ends_[1]; }
  // Once the child has its copy, so that the output ends when the child does.
  void close_input();

 private:
  int ends_[2] = {-1, -1};
};

// How a launched program ended.
struct Ended {
  int status = -1;
  long max_resident_kib = 0;
};

// One program started by the launcher, its standard output on `output` (a pipe's input).
class Launched {
 public:
  Launched(const std::vector<std::string>& command, int output);
  pid_t pid() const { return pid_; }  // the program's own, not the launcher's
  Clock::time_point spawned_at() const { return spawned_at_; }
  // Sends `signal` (unless 0) to the program and waits for its end.
  Ended end(int signal);

 private:
  Pipe report_;  // the launcher's lines
  std::unique_ptr<testing::Process> launcher_;
  pid_t pid_ = -1;
  Clock::time_point spawned_at_;
};

}  // namespace kuimaru::figures
