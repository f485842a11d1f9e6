#pragma once

// The window tests' X display: a private Xvfb server, programs started beside it, and the
// X tools that find a window, press its keys, capture it and ask it to close.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/rgb.hpp"
#include "console/screen.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::testing {

// A window as the X server holds it, 0x00RRGGBB.
using Capture = console::Image;

// Reads an X window dump (xwd's format) of a 24-bit true-colour screen.
std::optional<Capture> parse_window_dump(const std::string& dump, std::string& failure);

// Captures the window with xwd.
Capture capture_window(const std::string& window);

struct Point {
  int x, y;
};

// Empty when alike but for the `ignored` points, else the count of differing pixels and the
// first few of them.
std::string difference(const Capture& actual, const Capture& expected,
                       const std::vector<Point>& ignored = {});

// The X id of the window of process `pid` with `caption`, as soon as it exists; empty, and a
// failure of the test, when none appears before the deadline.
std::string window_of(pid_t pid, const std::string& caption);

// A viewable top-level window, with what it says of itself: whether it is a dialog
// (_NET_WM_WINDOW_TYPE_DIALOG) and whether it stays above the others (_NET_WM_STATE_ABOVE).
struct TopWindow {
  std::string id;
  bool dialog = false;
  bool above = false;
};
// The viewable top-level windows captioned `caption` (_NET_WM_NAME).
std::vector<TopWindow> windows_captioned(const std::string& caption);
// The ids of those that `picked` tells apart from the rest, such as a message box from the
// program's window.
std::vector<std::string> windows_captioned(const std::string& caption,
                                           bool (*picked)(const TopWindow&));
// The one window of those, as soon as it shows; empty, and a failure of the test, when none
// shows before the deadline or more than one do.
std::string the_window_captioned(const std::string& caption, bool (*picked)(const TopWindow&));

// Each returns empty on success, else what went wrong.
// Gives the window the keyboard and puts the pointer over it.
std::string focus(const std::string& window);
// Real presses and releases of `keys` (xdotool's names: "F2") in the focused window.
std::string press_keys(const std::string& window, const std::vector<std::string>& keys);
// A real left click (button 1 pressed and released) on pixel (x, y) of the window.
std::string click(const std::string& window, int x, int y);
// Asks the window to close as a window manager's close button does: a WM_DELETE_WINDOW
// message of the WM_PROTOCOLS protocol.
std::string close_window(const std::string& window);

// Destroys the window from outside, as `xdotool windowclose` does.
std::string destroy_window(const std::string& window);
// Destroys the window from outside through its parent: reparented into a window of the
// test's own, which is then destroyed.
std::string destroy_through_parent(const std::string& window);
// The window manager's frame around the window: its parent, as the X server holds it.
std::string frame_of(const std::string& window);
// Closes the connection of the window's client from outside, as xkill does (XKillClient).
std::string kill_client(const std::string& window);
// Asks the window manager to maximize the window, as its title bar's button does: a
// _NET_WM_STATE message to the root window.
std::string maximize_window(const std::string& window);
// Resizes the window from outside to `width` x `height`.
std::string resize_window(const std::string& window, int width, int height);
// The window's size as the X server holds it; nothing when it cannot be read.
std::optional<std::pair<int, int>> window_size(const std::string& window);

// The window's WM_NAME decoded to UTF-8, with the name of its encoding: "COMPOUND_TEXT: 杭丸".
std::string legacy_window_name(const std::string& window);

// Whether a window manager runs on the server: openbox frames the windows, sets the
// root's _NET_WORKAREA and the windows' _NET_FRAME_EXTENTS, and honours size hints.
enum class WindowManager { Absent, Openbox };

// A plain window of the test's own at (x, y) of the screen, mapped while it lasts, on a
// connection of its own; a window manager gives it the keyboard when it maps.
class OtherWindow {
 public:
  OtherWindow(int x, int y, int width, int height);
  ~OtherWindow();
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

  // Whether it has the keyboard now.
  bool focused() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// An X server of its own, one screen of `width` x `height`, that DISPLAY names while it lasts;
// DISPLAY is as it was again when it goes.
class XServer {
 public:
  XServer(int width, int height, WindowManager manager);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty once it runs, else what is missing.
  const std::string& failure() const { return failure_; }
  // Sends the server signal `number`: SIGSTOP stops it as if it hung, SIGCONT lets it go on.
  void signal(int number) const { server_->signal(number); }

 private:
  void start_openbox();

  std::optional<std::string> saved_display_;
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> window_manager_;    // stopped before the server
  std::filesystem::path window_manager_home_;  // kept when the window manager did not start
  std::string failure_;
};

// The window's frame, as the window manager says in _NET_FRAME_EXTENTS.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<FrameExtents> frame_extents(const std::string& window);

// Where the window's drawable area lies on the root window, and its size.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<Geometry> root_geometry(const std::string& window);

// Whether the root window has a _NET_WORKAREA.
bool root_has_work_area();

// The window's _NET_WM_ICON: its images' sizes and pixels (0xAARRGGBB), as set.
struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
std::vector<IconImage> window_icons(const std::string& window);

// Calls `done` until it is true, at most `patience`; whether it came true.
bool wait_until(const std::function<bool()>& done);

// The suite's own X server of 1280 x 1024 without a window manager, started before its first
// test and stopped after its last; DISPLAY names it. Every test fails, naming what is missing,
// when the server or a tool cannot run.
class XDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

 private:
  static inline std::unique_ptr<XServer> server_;
};

}  // namespace kuimaru::testing
