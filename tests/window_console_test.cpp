// The console in a real window, on an X server of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/composition.hpp"
#include "console/console.hpp"
#include "console/platform/sdl/window_test_hooks.hpp"
#include "console/window.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru::console {
namespace {

using testing::Capture;
using testing::capture_window;
using testing::difference;
using testing::focus;
using testing::press_keys;
using testing::run;

constexpr const char* caption = "杭丸体験版";

// What the window must show: the screen at `scale` from (x, y) of a width x height window,
// black around it.
Capture expected_window(const std::vector<Pixel>& screen, int width, int height, int scale, int x,
                        int y) {
  Capture expected{width, height, std::vector<Pixel>(std::size_t(width) * height, 0)};
  for (int wy = 0; wy < height; ++wy) {
    for (int wx = 0; wx < width; ++wx) {
      const int sx = wx - x, sy = wy - y;
      if (sx >= 0 && sy >= 0 && sx < picture_width * scale && sy < picture_height * scale)
        expected.pixels[std::size_t(wy) * width + wx] =
            screen[std::size_t(sy / scale) * picture_width + sx / scale];
    }
  }
  return expected;
}

// A picture with every kind of drawing that reaches the window: outlines, lines, a fill, a
// disc, a filled box and captions of both widths in several colours.
Operations test_picture() {
  Operations out{
      Clear{4},
      Box{20, 20, 300, 200, 0},
      Line{20, 20, 300, 200, 0},
      Fill{200, 60, 14},
      FilledBox{340, 40, 620, 180, 1},
      Disc{480, 300, 60, 12},
      Ellipse{160, 320, 90, 4, 0.3f},
      Line{0, 431, 639, 0, 2},
      Colours{4, std::nullopt, 0},
  };
  text_at(out, 35, 7, "杭丸体験版 ");
  out.push_back(Colours{1, std::nullopt, 4});
  text_at(out, 2, 20, "トラバース計算　ｷｮﾘ");
  text_at(out, 60, 23, "F5 END");
  return out;
}

// The same operations drawn headless, as the screen shot would show them.
std::vector<Pixel> headless_screen(const std::vector<Operations>& pictures) {
  Console headless;
  for (const auto& picture : pictures) testing::render(headless, picture);
  return composite(headless.picture(), headless.text());
}

// Consoles with a real window, on the suite's X server.
class WindowConsole : public testing::XDisplayTest {
 protected:
  // The X id of this program's window.
  static std::string window_id() { return testing::window_of(::getpid(), caption); }

  // Captures until the window shows `expected`, handling the window's events in between: the
  // X server delivers a resize or an expose in its own time. Returns the difference left.
  static std::string await_picture(Console& console, const std::string& window,
                                   const Capture& expected) {
    std::string left;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      console.take_press();
      left = difference(capture_window(window), expected);
      if (left.empty()) return left;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return left;
  }

  static std::unique_ptr<Console> open_console(std::optional<int> scale,
                                               double pause_unit_ms = default_pause_unit_ms) {
    auto window = open_window({scale});
    EXPECT_TRUE(window.backend) << window.error;
    if (!window.backend) return nullptr;
    return std::make_unique<Console>(std::move(window.backend),
                                     ConsoleOptions{pause_unit_ms, {}, {}});
  }

  // Takes `count` presses, pausing (ended by any press) with a deadline generous for any
  // machine: a wait for the X server, not a measure of speed.
  static std::vector<int> take_presses(Console& console, std::size_t count) {
    console.set_wake_check([](int) { return true; });
    std::vector<int> keys;
    const double deadline_ms = console.now_ms() + 20000;
    while (keys.size() < count && console.now_ms() < deadline_ms) {
      console.perform(Pause{100});
      while (auto key = console.take_press()) keys.push_back(*key);
    }
    return keys;
  }
};

TEST_F(WindowConsole, ShowsTheScreenPixelForPixelAsTheHeadlessComposite) {
  auto console = open_console(1);
  ASSERT_TRUE(console);
  const Operations first = test_picture();
  testing::render(*console, first);
  console->show();
  const std::string window = window_id();
  const auto screen = headless_screen({first});
  EXPECT_EQ(await_picture(*console, window, expected_window(screen, 640, 432, 1, 0, 0)), "");

  // Later drawing reaches the window through its damage alone, at the show: a large part
  // through shared memory, the show waiting for the server to have it; a small one through the
  // connection, without that wait.
  Operations large{Disc{100, 400, 20, 4}, FilledBox{600, 0, 639, 10, 9}};
  text_at(large, 35, 7, "　　");
  testing::render(*console, large);
  console->show();
  const auto updated = headless_screen({first, large});
  ASSERT_NE(updated, screen);
  EXPECT_EQ(difference(capture_window(window), expected_window(updated, 640, 432, 1, 0, 0)), "");

  const Operations small{FilledBox{300, 200, 319, 219, 12}};
  testing::render(*console, small);
  console->show();
  const auto with_small = headless_screen({first, large, small});
  ASSERT_NE(with_small, updated);
  EXPECT_EQ(await_picture(*console, window, expected_window(with_small, 640, 432, 1, 0, 0)), "");
}

// The test's server is 1280 x 1024 without a window manager: twice the screen fits it.
TEST_F(WindowConsole, ScalesByAWholeFactorEachPixelABlock) {
  const std::vector<Pixel> screen = headless_screen({test_picture()});
  // clang-format off
  const struct { std::optional<int> scale; int width, height, factor; } cases[] = {
      {1,            640,  432, 1},
      {2,           1280,  864, 2},
      {std::nullopt, 1280,  864, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto console = open_console(c.scale);
    ASSERT_TRUE(console);
    testing::render(*console, test_picture());
    console->show();
    const Capture expected = expected_window(screen, c.width, c.height, c.factor, 0, 0);
    EXPECT_EQ(await_picture(*console, window_id(), expected), "")
        << "scale " << c.scale.value_or(0);
  }
}

TEST_F(WindowConsole, AfterAResizeThePictureIsCentredAtTheLargestWholeFactor) {
  const std::vector<Pixel> screen = headless_screen({test_picture()});
  // clang-format off
  const struct { int width, height, factor, x, y; } cases[] = {
      {1280, 1024, 2,   0,  80},
      {1000,  900, 1, 180, 234},
      {1279,  863, 1, 319, 215},
      { 500,  300, 1, -70, -66},
      {1280,  864, 2,   0,   0},
  };
  // clang-format on
  auto console = open_console(1);
  ASSERT_TRUE(console);
  testing::render(*console, test_picture());
  console->show();
  const std::string window = window_id();
  // The X server shows only what lies on its screen: the window moves to its corner.
  ASSERT_EQ(run({"xdotool", "windowmove", "--sync", window, "0", "0"}).status, 0);
  for (const auto& c : cases) {
    ASSERT_EQ(run({"xdotool", "windowsize", "--sync", window, std::to_string(c.width),
                   std::to_string(c.height)})
                  .status,
              0);
    const Capture expected = expected_window(screen, c.width, c.height, c.factor, c.x, c.y);
    EXPECT_EQ(await_picture(*console, window, expected), "") << c.width << " x " << c.height;
  }
}

// Other keys, F6 among them, bring nothing; F1 to F5 arrive as presses 1 to 5 in order.
TEST_F(WindowConsole, FunctionKeysArriveAsPressesOneToFive) {
  auto console = open_console(1);
  ASSERT_TRUE(console);
  const std::string window = window_id();
  ASSERT_EQ(press_keys(window, {"a", "F6", "Return", "F1", "Escape", "F5", "space", "F3",
                                "shift+F4", "F2", "F12"}),
            "");
  EXPECT_EQ(take_presses(*console, 5), (std::vector<int>{1, 5, 3, 4, 2}));
  ASSERT_EQ(press_keys(window, {"F1"}), "");
  EXPECT_EQ(take_presses(*console, 1), (std::vector<int>{1}))
      << "F12 or a key release was taken for a press";
}

// With Alt or Ctrl held a function key is no press; Shift leaves it one. Alt+F4 closes the
// window, with no window manager to do it.
TEST_F(WindowConsole, AFunctionKeyWithAltOrCtrlIsNoPress) {
  auto console = open_console(1);
  ASSERT_TRUE(console);
  const std::string window = window_id();
  ASSERT_EQ(press_keys(window,
                       {"ctrl+F1", "alt+F2", "ctrl+alt+F3", "ctrl+F4", "alt+F5", "shift+F3", "F5"}),
            "");
  EXPECT_EQ(take_presses(*console, 2), (std::vector<int>{3, 5}));
  EXPECT_FALSE(console->closed());
  ASSERT_EQ(press_keys(window, {"alt+F4"}), "");
  EXPECT_FALSE(console->wait_for_press());
  EXPECT_TRUE(console->closed());
}

TEST_F(WindowConsole, AnAutoRepeatedKeyIsNoPress) {
  auto window = open_window({1});
  ASSERT_TRUE(window.backend) << window.error;
  const Backend& backend = *window.backend;
  Console console(std::move(window.backend), ConsoleOptions{default_pause_unit_ms, {}, {}});
  queue_function_key_down(backend, 3, true);
  queue_function_key_down(backend, 5, true);
  queue_function_key_down(backend, 1, false);
  EXPECT_EQ(take_presses(console, 1), (std::vector<int>{1}));
  EXPECT_EQ(console.take_press(), std::nullopt);
}

// A pause of a thousand seconds goes on through a press the wake check refuses and ends at
// the one it accepts.
TEST_F(WindowConsole, APressTheWakeCheckAcceptsEndsALongPause) {
  constexpr double pause_unit_ms = 1000;
  auto console = open_console(1, pause_unit_ms);
  ASSERT_TRUE(console);
  ASSERT_EQ(focus(window_id()), "");
  console->set_wake_check([](int key) { return key == 4; });
  testing::Process keys({"xdotool", "sleep", "0.3", "key", "F2", "sleep", "0.3", "key", "F4"});
  ASSERT_TRUE(keys.started()) << keys.failure();
  const double started_ms = console->now_ms();
  console->perform(Pause{1000});
  const double paused_ms = console->now_ms() - started_ms;
  keys.wait_for_exit();
  EXPECT_LT(paused_ms, 1000 * pause_unit_ms);
  EXPECT_EQ(console->take_press(), 2);
  EXPECT_EQ(console->take_press(), 4);
  EXPECT_FALSE(console->closed());
}

// The close button, a request to end, SIGTERM, SIGINT and SIGHUP each close the console and end the
// wait that is going on; a pause after it is over at once.
TEST_F(WindowConsole, ARequestToCloseEndsTheWait) {
  const std::pair<const char*, std::function<void(const Backend&)>> requests[] = {
      {"close button", [](const Backend& w) { queue_close_request(w, CloseRequest::CloseButton); }},
      {"quit", [](const Backend& w) { queue_close_request(w, CloseRequest::Quit); }},
      {"SIGTERM", [](const Backend&) { ::kill(::getpid(), SIGTERM); }},
      {"SIGINT", [](const Backend&) { ::kill(::getpid(), SIGINT); }},
      {"SIGHUP", [](const Backend&) { ::kill(::getpid(), SIGHUP); }},
  };
  for (const auto& [name, request] : requests) {
    constexpr double pause_unit_ms = 1000;
    auto window = open_window({1});
    ASSERT_TRUE(window.backend) << window.error;
    const Backend& backend = *window.backend;
    auto console =
        std::make_unique<Console>(std::move(window.backend), ConsoleOptions{pause_unit_ms, {}, {}});
    std::thread requester([&request = request, &backend] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      request(backend);
    });
    EXPECT_FALSE(console->wait_for_press()) << name;
    requester.join();
    EXPECT_TRUE(console->closed()) << name;
    const double started_ms = console->now_ms();
    console->perform(Pause{1000});
    EXPECT_LT(console->now_ms() - started_ms, 1000 * pause_unit_ms) << name;
  }
}

// Without a display the window cannot open: the reason comes back naming the display tried,
// nothing breaks, and no driver that shows nothing stands in for the screen.
// The window's start sets variables for SDL alone (the C locale; no session bus to launch):
// the environment a started program inherits is the user's, as it was.
TEST_F(WindowConsole, TheStartLeavesTheEnvironmentAsItWas) {
  const std::string runtime = testing::fresh_folder("window-start-runtime").string();
  const std::string no_bus = "unix:path=" + runtime + "/no-bus";
  // clang-format off
  const struct { const char* bus; const char* locale; } cases[] = {
      {nullptr,        nullptr},
      {nullptr,        "C.UTF-8"},
      {no_bus.c_str(), nullptr},
  };
  // clang-format on
  const auto set = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  const auto value = [](const char* name) -> std::optional<std::string> {
    const char* set = std::getenv(name);
    return set ? std::optional<std::string>(set) : std::nullopt;
  };
  const auto bus = value("DBUS_SESSION_BUS_ADDRESS"), locale = value("LC_ALL"),
             runtime_before = value("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bus ? c.bus : "no bus named") + ", " +
                 (c.locale ? c.locale : "no LC_ALL"));
    set("DBUS_SESSION_BUS_ADDRESS", c.bus);
    set("LC_ALL", c.locale);
    const OpenedWindow window = open_window({1});
    ASSERT_TRUE(window.backend) << window.error;
    EXPECT_EQ(value("DBUS_SESSION_BUS_ADDRESS"),
              c.bus ? std::optional<std::string>(c.bus) : std::nullopt);
    EXPECT_EQ(value("LC_ALL"), c.locale ? std::optional<std::string>(c.locale) : std::nullopt);
  }
  set("DBUS_SESSION_BUS_ADDRESS", bus ? bus->c_str() : nullptr);
  set("LC_ALL", locale ? locale->c_str() : nullptr);
  set("XDG_RUNTIME_DIR", runtime_before ? runtime_before->c_str() : nullptr);
  std::filesystem::remove_all(runtime);
}

TEST(WindowWithoutDisplay, ReturnsTheReason) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  // clang-format off
  const struct { const char* display; const char* named; } cases[] = {
      {nullptr, "DISPLAY is not set: "},
      {":987",  "display \":987\": "},
  };
  // clang-format on
  for (const auto& c : cases) {
    if (c.display)
      ::setenv("DISPLAY", c.display, 1);
    else
      ::unsetenv("DISPLAY");
    const OpenedWindow window = open_window({});
    EXPECT_FALSE(window.backend) << (c.display ? c.display : "no DISPLAY");
    EXPECT_TRUE(window.error.starts_with(c.named)) << window.error;
    EXPECT_NE(window.error.find("x11 not available"), std::string::npos) << window.error;
  }
  if (display) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace kuimaru::console
