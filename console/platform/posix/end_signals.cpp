#include "console/end_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace kuimaru::console {
namespace {

constexpr int end_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler touches, and so what has to outlive any instance: the flag and the pipe
// that wakes the watcher thread.
std::atomic<bool> end_requested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");
std::atomic<int> end_pipe_input = -1;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

extern "C" void on_end_signal(int) {
  const int saved_errno = errno;
  end_requested = true;
  const char signalled = 1;
  [[maybe_unused]] const auto written = ::write(end_pipe_input, &signalled, 1);
  errno = saved_errno;
}

}  // namespace

struct EndSignals::Watch {
  int output = -1;
  int input = -1;
  std::thread watcher;
  struct sigaction previous[std::size(end_signal_numbers)]{};
};

EndSignals::EndSignals() : watch_(std::make_unique<Watch>()) {
  if (end_pipe_input != -1) throw std::logic_error("the end signals are watched already");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot watch for signals");
  watch_->output = ends[0];
  watch_->input = ends[1];
  // A handler must never block, not even on a pipe filled by a burst of signals.
  ::fcntl(watch_->input, F_SETFL, O_NONBLOCK);
  end_requested = false;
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
  if (watch_->watcher.joinable()) watch_->watcher.join();
  ::close(watch_->output);
}

void EndSignals::wake_with(std::function<void()> wake) {
  if (watch_->watcher.joinable()) throw std::logic_error("the end signals wake one already");
  // A request that came before the watcher is still in the pipe, and wakes at once.
  watch_->watcher = std::thread([output = watch_->output, wake = std::move(wake)] {
    for (;;) {
      char signalled;
      const auto got = ::read(output, &signalled, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1) return;
      wake();
    }
  });
}

bool EndSignals::requested() const {
  return end_requested;
}

}  // namespace kuimaru::console
