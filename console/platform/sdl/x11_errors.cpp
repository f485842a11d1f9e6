#include "console/platform/sdl/x11_errors.hpp"

#include <X11/Xlib.h>

#include <atomic>

namespace kuimaru::console {
namespace {

// Xlib's handlers take no context of ours: what the handler needs stands here.
XErrorHandler xlib_default_handler = nullptr;
std::atomic<bool> lost_window = false;

int tolerate_a_lost_window(Display* display, XErrorEvent* error) {
  if (error->error_code != BadWindow) return xlib_default_handler(display, error);
  lost_window = true;
  return 0;
}

}  // namespace

void tolerate_x_errors_of_a_lost_window() {
  if (!xlib_default_handler) xlib_default_handler = XSetErrorHandler(tolerate_a_lost_window);
}

bool take_lost_window() {
  return lost_window.exchange(false);
}

}  // namespace kuimaru::console
