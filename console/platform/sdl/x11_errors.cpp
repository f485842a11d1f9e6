#include "console/platform/sdl/x11_errors.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "console/message.hpp"

namespace kuimaru::console {
namespace {

// Xlib's handlers take no context of ours: what the handler needs stands here.
XErrorHandler xlib_default_handler = nullptr;
std::atomic<bool> lost_window = false;

int tolerate_a_lost_window(Display* display, XErrorEvent* error) {
  if (error->error_code != BadWindow && error->error_code != BadDrawable)
    return xlib_default_handler(display, error);
  lost_window = true;
  return 0;
}

// Xlib cannot go on after this; the program ends here, without the teardown that would talk
// to the display again.
int end_at_a_lost_connection(Display* display) {
  const std::string line =
      "kuimaru: " +
      localized("lost the connection to display \"%s\": the X server ended or closed it",
                {DisplayString(display)}) +
      "\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

void tolerate_x_errors_of_a_lost_window() {
  if (xlib_default_handler) return;
  xlib_default_handler = XSetErrorHandler(tolerate_a_lost_window);
  XSetIOErrorHandler(end_at_a_lost_connection);
}

bool take_lost_window() {
  return lost_window.exchange(false);
}

}  // namespace kuimaru::console
