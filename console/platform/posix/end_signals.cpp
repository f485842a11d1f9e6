#include "console/end_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "console/message.hpp"

namespace kuimaru::console {
namespace {

constexpr int end_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler touches, and so what has to outlive any instance: the flag, the signal that
// asked first, and the pipe that wakes the watcher thread.
std::atomic<bool> end_requested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");
std::atomic<int> first_signal = 0;
std::atomic<int> end_pipe_input = -1;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

extern "C" void on_end_signal(int signal) {
  const int saved_errno = errno;
  end_requested = true;
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
  const char signalled = 1;
  [[maybe_unused]] const auto written = ::write(end_pipe_input, &signalled, 1);
  errno = saved_errno;
}

// Says why the program ends where it stands, if standard error takes the line without
// blocking: it may well be the very pipe that no one reads.
// The line is made without allocating: the run may be stopped anywhere, the allocator's lock
// held.
void say_cut_short(int signal) {
  const char* name = ::sigabbrev_np(signal);
  const char* format = catalogue_text(
      "ended by SIG%s while blocked (on the display, a pipe or a FIFO); what was not yet written "
      "is lost",
      message_language());
  constexpr std::string_view program = "kuimaru: ";
  char line[512];
  program.copy(line, program.size());
  const int length = std::snprintf(line + program.size(), sizeof line - program.size() - 1, format,
                                   name ? name : "?");
  if (length <= 0) return;
  const std::size_t end = std::min(program.size() + std::size_t(length), sizeof line - 2);
  line[end] = '\n';
  pollfd error{STDERR_FILENO, POLLOUT, 0};
  if (::poll(&error, 1, 0) == 1 && (error.revents & POLLOUT)) [[maybe_unused]]
    const auto written = ::write(STDERR_FILENO, line, end + 1);
}

}  // namespace

struct EndSignals::Watch {
  SignalledEnd end = SignalledEnd::Normal;
  int output = -1;
  int input = -1;
  std::mutex wake_guard;
  std::function<void()> wake;  // guarded by wake_guard
  std::thread watcher;
  struct sigaction previous[std::size(end_signal_numbers)]{};

  void wake_the_waiting() {
    const std::lock_guard lock(wake_guard);
    if (wake) wake();
  }

  // Wakes the run at every request, and ends the program where it stands once the first has
  // waited for `end_grace`. Returns once the pipe's input end is closed: the watch is over.
  void watch() {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
      int timeout_ms = -1;
      if (deadline) {
        const auto left = *deadline - std::chrono::steady_clock::now();
        timeout_ms = static_cast<int>(
            std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
      }
      pollfd ready{output, POLLIN, 0};
      const int polled = ::poll(&ready, 1, timeout_ms);
      if (polled < 0 && errno == EINTR) continue;
      if (polled < 0) return;
      if (polled == 0) {
        say_cut_short(first_signal);
        ::_exit(end == SignalledEnd::Normal ? 0 : *cut_short_exit_code());
      }
      char signalled;
      const auto got = ::read(output, &signalled, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1) return;
      if (!deadline) deadline = std::chrono::steady_clock::now() + end_grace;
      wake_the_waiting();
    }
  }
};

EndSignals::EndSignals(SignalledEnd end) : watch_(std::make_unique<Watch>()) {
  if (end_pipe_input != -1) throw std::logic_error("the end signals are watched already");
  watch_->end = end;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot watch for signals");
  watch_->output = ends[0];
  watch_->input = ends[1];
  // A handler must never block, not even on a pipe filled by a burst of signals.
  ::fcntl(watch_->input, F_SETFL, O_NONBLOCK);
  try {
    watch_->watcher = std::thread([watch = watch_.get()] { watch->watch(); });
  } catch (...) {
    ::close(watch_->input);
    ::close(watch_->output);
    throw;
  }
  end_requested = false;
  first_signal = 0;
  end_pipe_input = watch_->input;
  struct sigaction action {};
  action.sa_handler = on_end_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(end_signal_numbers); ++i) {
    sigaction(end_signal_numbers[i], &action, &watch_->previous[i]);
  }
}

EndSignals::~EndSignals() {
  for (std::size_t i = 0; i < std::size(end_signal_numbers); ++i) {
    sigaction(end_signal_numbers[i], &watch_->previous[i], nullptr);
  }
  end_pipe_input = -1;
  ::close(watch_->input);  // the watcher reads the end of the pipe and stops
  watch_->watcher.join();
  ::close(watch_->output);
}

void EndSignals::wake_with(std::function<void()> wake) {
  {
    const std::lock_guard lock(watch_->wake_guard);
    if (watch_->wake) throw std::logic_error("the end signals wake one already");
    watch_->wake = std::move(wake);
  }
  // A request that came before there was anything to wake wakes at once.
  if (end_requested) watch_->wake_the_waiting();
}

bool EndSignals::requested() const {
  return end_requested;
}

std::optional<int> cut_short_exit_code() {
  const int signal = first_signal;
  if (signal == 0) return std::nullopt;
  return 128 + signal;
}

}  // namespace kuimaru::console
