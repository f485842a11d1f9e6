#include "console/end_signals.hpp"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace kuimaru::console {
namespace {

// Ctrl+C, Ctrl+Break and closing the console that started the program end it like the close
// button. Windows calls the handler on a thread of its own: it notes the request and wakes
// the window's wait, and ends the program where it stands if the run has not ended in order
// within the grace.
std::atomic<bool> end_requested = false;
std::atomic<int> first_signal = 0;
std::atomic<bool> watching = false;
std::atomic<SignalledEnd> signalled_end = SignalledEnd::Normal;
std::mutex wake_guard;
std::function<void()> wake_on_end;  // guarded by wake_guard

void wake_the_waiting() {
  const std::lock_guard lock(wake_guard);
  if (wake_on_end) wake_on_end();
}

// The C runtime's numbers for the events, as a shell on Windows reports them.
int signal_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    case CTRL_CLOSE_EVENT:
      return SIGTERM;
    default:
      return 0;
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  int signal = signal_of(event);
  if (signal == 0) return FALSE;
  end_requested = true;
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
  wake_the_waiting();
  ::Sleep(static_cast<DWORD>(end_grace.count()));
  if (watching) std::_Exit(signalled_end == SignalledEnd::Normal ? 0 : *cut_short_exit_code());
  return TRUE;
}

}  // namespace

struct EndSignals::Watch {};

EndSignals::EndSignals(SignalledEnd end) {
  end_requested = false;
  first_signal = 0;
  signalled_end = end;
  watching = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

EndSignals::~EndSignals() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  watching = false;
  const std::lock_guard lock(wake_guard);
  wake_on_end = nullptr;
}

void EndSignals::wake_with(std::function<void()> wake) {
  {
    const std::lock_guard lock(wake_guard);
    wake_on_end = std::move(wake);
  }
  // A request that came before there was anything to wake wakes at once.
  if (end_requested) wake_the_waiting();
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
