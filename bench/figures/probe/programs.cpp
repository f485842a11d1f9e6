/*
 * Runs other programs and turns what they leave behind into numbers, read from the launcher's text
 * lines, valgrind's log and files under /proc. The launcher is used in two ways: run_in_turn hands
 * it a whole batch and parses the output after it has ended, while Launched keeps it running and
 * takes one line over a pipe at the spawn and another at the program's end. A launcher line that
 * is missing or does not parse raises Failure, so a measurement stops rather than going on with
 * gaps.
 */
#include "bench/figures/probe/programs.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench/figures/probe/report.hpp"

namespace kuimaru::figures {

std::filesystem::path launcher() {
  // /proc/self/exe names the running binary itself, so the result does not depend on the current
  // directory or on PATH.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "launch";
}

// Throws instead of handing back a process that did not start, so callers use the pointer without
// checking it.
std::unique_ptr<testing::Process> start(const std::vector<std::string>& arguments,
                                        const testing::ProcessOptions& options) {
  auto process = std::make_unique<testing::Process>(arguments, options);
  if (!process->started()) throw Failure(process->failure());
  return process;
}

void expect_clean_end(int status, const std::string& what) {
  if (status != 0) throw Failure(what + " ended with status " + std::to_string(status));
}

std::map<std::string, Runs> run_in_turn(int rounds, const std::vector<Command>& commands,
                                        const std::filesystem::path& log) {
  // The whole batch is one command line: runs ROUNDS LOG, then for each command "--", its name, an
  // optional "--fresh FILE" and its arguments.
  std::vector<std::string> arguments{launcher().string(), "runs", std::to_string(rounds),
                                     log.string()};
  for (const Command& command : commands) {
    arguments.insert(arguments.end(), {"--", command.name});
    if (command.fresh) arguments.insert(arguments.end(), {"--fresh", command.fresh->string()});
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  }
  const testing::Ran ran = testing::run(arguments);
  if (ran.status != 0) throw Failure("the launcher's runs failed (see " + log.string() + ")");
  std::map<std::string, Runs> runs;
  std::istringstream lines(ran.output);
  std::string name;
  // Reads five words per run, so a name must hold no spaces. The major faults are read only to
  // keep the words in step. A line "a 2500000 1800 120 0" adds 2.5 ms, 1800 KiB and 120 minor
  // faults to the runs of "a".
  for (double wall_ns = 0, resident = 0, minor = 0, major = 0;
       lines >> name >> wall_ns >> resident >> minor >> major;) {
    Runs& of = runs[name];
    of.wall_ms.push_back(wall_ns / 1e6);
    of.resident_kib.push_back(resident);
    of.minor_faults.push_back(minor);
  }
  for (const Command& command : commands) {
    // Indexing creates an empty entry for a name that never appeared, which then fails this check.
    // Two commands with the same name fail it too, as their runs add up to twice the rounds.
    if (runs[command.name].wall_ms.size() != std::size_t(rounds))
      throw Failure("the launcher gave no times of " + command.name);
  }
  return runs;
}

std::vector<double> instructions(const std::vector<std::string>& command, int runs,
                                 const std::filesystem::path& folder) {
  const std::filesystem::path log = folder / "valgrind.log", counts = folder / "cachegrind.out";
  std::vector<std::string> arguments{"valgrind", "--tool=cachegrind", "--cache-sim=no",
                                     "--cachegrind-out-file=" + counts.string(),
                                     "--log-file=" + log.string()};
  arguments.insert(arguments.end(), command.begin(), command.end());
  std::vector<double> millions;
  for (int run = 0; run < runs; ++run) {
    expect_clean_end(start(arguments, {.log = folder / "valgrind.output"})->wait_for_end().status,
                     "valgrind " + command.front());
    // Each run writes to the same log path, so the log is read here, before the next run starts.
    const std::string text = read_file(log);
    const auto at = text.find("I   refs:");
    if (at == std::string::npos) throw Failure("valgrind counted no instructions: " + text);
    std::string digits;
    // The label is 9 characters long, and the number after it has commas between its thousands.
    // Keeping only the digits turns "1,234,567" into 1234567, which is stored as 1.234567 million.
    for (std::size_t i = at + 9; i < text.size() && text[i] != '\n'; ++i) {
      if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    }
    millions.push_back(std::stod(digits) / 1e6);
  }
  return millions;
}

// A file that cannot be opened reads as an empty string, so callers notice it by the text they
// fail to find.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long status_field(const std::filesystem::path& status_file, const std::string& name) {
  std::istringstream status(read_file(status_file));
  for (std::string line; std::getline(status, line);) {
    // The colon keeps a longer field name with the same beginning from matching. stol skips the
    // blanks and stops at the unit: "VmHWM:    5120 kB" gives 5120.
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  throw Failure("no " + name + " in " + status_file.string());
}

CpuUse cpu_use(pid_t pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  CpuUse use;
  const std::string stat = read_file(proc / "stat");
  // The fields after the command's closing parenthesis, the process state first: utime and
  // stime are the 14th and 15th fields of the line.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  // The command name may itself hold spaces and parentheses, hence the search for the last one.
  // Field n of the line is words[n - 3], so fields 14 and 15 are words 11 and 12.
  std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
  if (words.size() < 13) throw Failure("cannot read " + (proc / "stat").string());
  use.stat_s = double(std::stoll(words[11]) + std::stoll(words[12])) / double(sysconf(_SC_CLK_TCK));
  // The first number in a thread's schedstat is its time on a CPU in nanoseconds. Only threads
  // that exist at this moment are listed and summed.
  for (const auto& task : std::filesystem::directory_iterator(proc / "task")) {
    long long on_cpu_ns = 0;
    std::istringstream(read_file(task.path() / "schedstat")) >> on_cpu_ns;
    use.schedstat_s += double(on_cpu_ns) / 1e9;
    use.switches += status_field(task.path() / "status", "voluntary_ctxt_switches") +
                    status_field(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  use.at = Clock::now();
  return use;
}

Pipe::Pipe() {
  // O_CLOEXEC keeps both ends out of programs started later; a stray copy of the input end would
  // hold off the end of file at the output.
  if (::pipe2(ends_, O_CLOEXEC) != 0)
    throw Failure(std::string("cannot make a pipe: ") + std::strerror(errno));
}

Pipe::~Pipe() {
  for (const int end : ends_) {
    if (end >= 0) ::close(end);
  }
}

void Pipe::close_input() {
  ::close(ends_[1]);
  // Tells the destructor to skip this end, whose number may by then belong to another descriptor.
  ends_[1] = -1;
}

namespace {

// The next line the launcher reports, its words.
std::istringstream report_line(int descriptor) {
  // Reads byte by byte so that nothing after the newline is taken: the stream returned is dropped
  // by the caller, and a later report must still be in the pipe. An interrupted read is tried
  // again.
  std::string line;
  for (char c = 0; c != '\n';) {
    const ssize_t got = ::read(descriptor, &c, 1);
    if (got == 1) {
      line += c;
    } else if (got == 0 || errno != EINTR) {
      throw Failure("the launcher ended without its report (so far: " + line + ")");
    }
  }
  return std::istringstream(line);
}

}  // namespace

Launched::Launched(const std::vector<std::string>& command, int output) {
  std::vector<std::string> arguments{launcher().string(), "spawn"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  // The launched program's output becomes descriptor 1, and the launcher's reports come on
  // descriptor 3, so the two never mix.
  launcher_ = start(arguments, {.descriptors = {{output, 1}, {report_.input(), 3}}});
  // Must come before the first read: while this process holds an input end, a launcher that died
  // would leave report_line blocked instead of at end of file.
  report_.close_input();
  std::istringstream words = report_line(report_.output());
  std::string word;
  long long spawned_ns = 0;
  if (!(words >> word >> pid_ >> spawned_ns) || word != "spawned")
    throw Failure("the launcher did not start " + command.front());
  // The launcher's nanosecond count is taken as a time of Clock, so both have to count from the
  // same origin.
  spawned_at_ = Clock::time_point(std::chrono::nanoseconds(spawned_ns));
}

// To be called once, since it consumes the launcher's only "ended" line. Without a signal it
// blocks until the program ends by itself. The wall time is read just to reach the peak memory
// behind it.
Ended Launched::end(int signal) {
  if (signal) ::kill(pid_, signal);
  std::istringstream words = report_line(report_.output());
  std::string word;
  Ended ended;
  long long wall_ns = 0;
  if (!(words >> word >> ended.status >> wall_ns >> ended.max_resident_kib) || word != "ended")
    throw Failure("the launcher did not report the end of its program");
  launcher_->wait_for_end();
  return ended;
}

}  // namespace kuimaru::figures
