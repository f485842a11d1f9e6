#include <windows.h>

#include <atomic>
#include <utility>

#include "console/end_signals.hpp"

namespace kuimaru::console {
namespace {

// Ctrl+C, Ctrl+Break and closing the console that started the program end it like the close
// button. Windows calls the handler on a thread of its own: it notes the request and wakes
// the window's wait.
std::atomic<bool> end_requested = false;
std::function<void()> wake_on_end;

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      end_requested = true;
      wake_on_end();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

EndSignals::EndSignals(std::function<void()> wake) {
  end_requested = false;
  wake_on_end = std::move(wake);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

EndSignals::~EndSignals() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

bool EndSignals::requested() const {
  return end_requested;
}

}  // namespace kuimaru::console
