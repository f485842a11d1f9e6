#pragma once

// The X server that DISPLAY names, as the probe watches it: windows as they are mapped, key
// presses as the server hands them out (XInput2's raw events), and a window's pixels read
// back from the server.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"

namespace kuimaru::figures {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC

double ms_between(Clock::time_point from, Clock::time_point to);

// A window's pixels as read back: 0xRRGGBB, row by row.
struct WindowImage {
  int width = 0, height = 0;
  std::vector<console::Pixel> pixels;
};

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  int connection() const { return ConnectionNumber(display_); }

  // Handles the events that have arrived, each stamped with the time it is handled.
  void handle_events();

  // The top-level window of process `pid` and when it was mapped, once it is.
  std::optional<std::pair<Window, Clock::time_point>> mapped_window_of(pid_t pid);

  int keycode(const std::string& key) const;
  // When the server handed out the first press of `keycode` since `since`.
  std::optional<Clock::time_point> key_pressed(int keycode, Clock::time_point since) const;

  // Gives `window` the keyboard and the pointer, as a user who clicked into it.
  void focus(Window window);

  // The window's pixels in `rect`, 0xRRGGBB row by row; empty when the window cannot be read.
  std::vector<console::Pixel> pixels(Window window, console::PixelRect rect);

  // The whole window read back through shared memory, as fast as the server allows; nothing
  // while it cannot be read (not viewable yet, or gone).
  std::optional<WindowImage> whole_window(Window window);

 private:
  std::optional<pid_t> pid_of(Window window);

  struct RawPress {
    int keycode;
    Clock::time_point at;
  };
  // A shared-memory image of one size, kept for the read-backs of a window of that size.
  struct SharedImage {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
  };
  SharedImage& shared_image(int width, int height);
  void release_shared_image();

  Display* display_;
  Window root_ = None;
  int xinput_ = 0;
  Atom pid_atom_ = None;
  std::map<Window, Clock::time_point> mapped_;
  std::vector<RawPress> key_presses_;
  SharedImage shared_;
};

}  // namespace kuimaru::figures
