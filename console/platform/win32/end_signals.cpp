#include "console/end_signals.hpp"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace kuimaru::console {
namespace {

// Ctrl+C, Ctrl+Break and closing the console that started the program end it like the close
// button. Windows calls the handler on a thread of its own: it notes the request and wakes
// the window's wait.
std::atomic<bool> end_requested = false;
std::mutex wake_guard;
std::function<void()> wake_on_end;  // guarded by wake_guard

void wake_the_waiting() {
  const std::lock_guard lock(wake_guard);
  if (wake_on_end) wake_on_end();
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      end_requested = true;
      wake_the_waiting();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

struct EndSignals::Watch {};

EndSignals::EndSignals() {
  end_requested = false;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

EndSignals::~EndSignals() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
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

}  // namespace kuimaru::console
