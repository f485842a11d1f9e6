/*
 * Runs other programs for the tests and collects how they end. A Process forks and execs its
 * program with the log and descriptors it is given; the wait methods then reap it and keep the
 * result in status_, after which nothing waits for or signals that pid again. An exit gives its
 * code, a death by signal 128 plus the signal's number, and a failed wait -1. run builds on
 * Process to capture output, while as_user forks a plain copy of the test to work under other ids.
 */
#include "tests/support/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/program_start.hpp"

extern char** environ;

namespace kuimaru::testing {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(20);

// A folder can pass the X_OK check too, hence the test for a regular file. The error_code keeps a
// missing file from throwing.
bool is_executable(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// A copy of `descriptor` above the standard ones and those handed over, closed at an exec.
int raised(int descriptor) {
  // With the sources at 10 or above, a dup2 onto a lower number cannot overwrite one that is still
  // to be handed over, as when 1 and 2 are swapped.
  return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 10);
}

}  // namespace

std::filesystem::path find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  return console::find_program(name, {}, path ? path : "").file.value_or(std::filesystem::path{});
}

Process::Process(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  const std::filesystem::path file = arguments.at(0).find('/') != std::string::npos
                                         ? std::filesystem::path(arguments[0])
                                         : find_on_path(arguments[0]);
  if (!is_executable(file)) {
    failure_ = arguments[0] + " cannot be run: " +
               (file.empty() ? "it is not on PATH" : "it is not an executable file");
    return;
  }
  // Built before the fork, because the child must not allocate memory. The pointers lead into
  // `arguments`.
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  std::vector<std::pair<int, int>> handed;
  std::vector<int> copies;
  if (!options.log.empty()) {
    const int log = ::open(options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) {
      failure_ = "cannot write " + options.log.string() + ": " + std::strerror(errno);
      return;
    }
    copies.push_back(raised(log));
    ::close(log);
    // Both outputs share one open file and its position, so neither overwrites the other's text.
    handed.insert(handed.end(), {{copies.back(), 1}, {copies.back(), 2}});
  }
  // These come after the log, so a descriptor given for 1 or 2 takes the log's place there.
  for (const auto& [descriptor, number] : options.descriptors) {
    copies.push_back(raised(descriptor));
    handed.emplace_back(copies.back(), number);
  }

  const pid_t parent = ::getpid();
  started_at_ = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe in the copy of a program with threads, up to the exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl call would never set off the death signal; the changed
    // parent id shows it.
    if (::getppid() != parent) ::_exit(127);
    // The signal mask survives an exec, so signals blocked in the test would stay blocked in the
    // program.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(127);
    // dup2 leaves the new number open across the exec, while the raised copies close there.
    for (const auto& [descriptor, number] : handed) {
      if (::dup2(descriptor, number) < 0) ::_exit(127);
    }
    ::execve(file.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  // Saved first, since the closes below may change errno.
  const int fork_error = errno;
  // Were a copy of a pipe's write end left open here, its reader would never see the end of the
  // output.
  for (const int copy : copies) ::close(copy);
  if (pid < 0) {
    failure_ = "cannot start " + arguments[0] + ": " + std::strerror(fork_error);
    return;
  }
  pid_ = pid;
}

Process::~Process() {
  // A wait of zero reaps a child that has already ended; one still running is killed and then
  // reaped, so none is left behind.
  if (started() && !wait_for_exit(std::chrono::milliseconds(0))) {
    signal(SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Returns nothing if the child still runs at the deadline. The child is checked before the clock,
// so a deadline of zero still looks once.
std::optional<int> Process::wait_for_exit(std::chrono::milliseconds deadline) {
  if (status_ || !started()) return status_;
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      // Signal 11, for example, gives 139.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (ended < 0 && errno != EINTR) return status_ = -1;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(poll_interval);
  }
}

// Blocks without a deadline; a signal number of 0 sends none. wait4 reports the peak memory (in
// kilobytes on Linux) only as it reaps, so a child reaped earlier gives 0.
Ended Process::wait_for_end(int signal_number) {
  if (!started() || status_) return {status_.value_or(-1), 0, std::chrono::steady_clock::now()};
  if (signal_number) signal(signal_number);
  int status = 0;
  rusage usage{};
  pid_t ended;
  while ((ended = ::wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  status_ = ended != pid_ ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {*status_, usage.ru_maxrss, std::chrono::steady_clock::now()};
}

void Process::signal(int number) const {
  // An ended child holds its pid until it is reaped; after that the number may belong to another
  // process.
  if (started() && !status_) ::kill(pid_, number);
}

Ran run(const std::vector<std::string>& arguments) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, std::strerror(errno)};
  Process process(arguments, {.descriptors = {{ends[1], 1}}});
  ::close(ends[1]);
  Ran ran;
  if (!process.started()) {
    ::close(ends[0]);
    return {-1, process.failure()};
  }
  char buffer[65536];
  // Reads to the end before waiting for the exit, since a child that fills the pipe would block
  // until someone reads. The end comes when the last holder of the write end closes it.
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      ran.output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(ends[0]);
  ran.status = process.wait_for_exit().value_or(-1);
  return ran;
}

// Changing ids cannot be undone, so the work runs in a forked copy and only its text comes back
// through the pipe; other changes it makes in memory are lost. If the ids already match, it runs
// right here.
std::string as_user(uid_t uid, gid_t gid, const std::function<std::string()>& work) {
  if (uid == ::geteuid()) return work();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe to the user's process";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::string result = "cannot take on the user";
    // Groups go first and the user last: once the user is given up, the right to change groups is
    // gone.
    if (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
        ::setresuid(uid, uid, uid) == 0)
      result = work();
    [[maybe_unused]] const auto written = ::write(ends[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string result;
  char buffer[512];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return result;
}

bool make_socket(const std::filesystem::path& file) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = file.string();
  // Leaves room for the closing zero: where sun_path has 108 bytes, as on Linux, the longest path
  // is 107.
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (listener < 0) return false;
  // Closing the listener leaves the socket's file in place, with nobody listening behind it.
  const bool bound =
      ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(listener);
  return bound;
}

}  // namespace kuimaru::testing
