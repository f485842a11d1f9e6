// The console in a real window, on an X server of the test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/screen.hpp"
#include "console/window.hpp"
#include "tests/support/test_support.hpp"

extern char** environ;

namespace kuimaru::console {
namespace {

constexpr const char* caption = "杭丸体験版";

struct Ran {
  int status = -1;  // the exit status, or -1 when it could not be started
  std::string output;
};

std::vector<char*> argv_of(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs a program to its end, reading its standard output.
Ran run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv = argv_of(arguments);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, std::strerror(errno)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  Ran ran;
  if (error != 0) {
    ::close(ends[0]);
    return {-1, arguments[0] + ": " + std::strerror(error)};
  }
  char buffer[65536];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      ran.output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// Starts a program and leaves it running; reap() waits for it.
struct Running {
  pid_t pid = -1;
  void reap() const {
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
  }
};
Running start(const std::vector<std::string>& arguments) {
  std::vector<char*> argv = argv_of(arguments);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  return {pid};
}

// The window as the X server holds it, 0x00RRGGBB.
struct Capture {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;
};

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Reads an X window dump: a header of big-endian words (its size first), the colour map, then
// rows of pixels in the byte order the header names. Only the 32-bit true-colour layout of a
// 24-bit screen is expected here.
std::optional<Capture> parse_window_dump(const std::string& dump, std::string& failure) {
  constexpr int header_words = 25;
  if (dump.size() < header_words * 4) {
    failure = "the dump is too short";
    return std::nullopt;
  }
  const auto field = [&](int index) {
    return big_endian(dump, static_cast<std::size_t>(index) * 4);
  };
  const std::uint32_t header_size = field(0), width = field(4), height = field(5);
  const std::uint32_t byte_order = field(7), bits_per_pixel = field(11), bytes_per_line = field(12);
  const std::uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
  if (field(2) != 2 || bits_per_pixel != 32 || red != 0xFF0000 || green != 0xFF00 || blue != 0xFF) {
    failure = "not a 32-bit true-colour dump";
    return std::nullopt;
  }
  const std::size_t data = header_size + std::size_t{colours} * 12;
  if (dump.size() < data + std::size_t{bytes_per_line} * height) {
    failure = "the dump is cut short";
    return std::nullopt;
  }
  Capture capture{static_cast<int>(width), static_cast<int>(height), {}};
  capture.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = data + std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
      std::uint32_t value = big_endian(dump, at);
      if (byte_order == 0) value = __builtin_bswap32(value);
      capture.pixels.push_back(value & 0xFFFFFF);
    }
  }
  return capture;
}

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

// Empty when alike, else where and how they first differ.
std::string difference(const Capture& actual, const Capture& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return "the window is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
           " instead of " + std::to_string(expected.width) + " x " +
           std::to_string(expected.height);
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return {};
  std::ostringstream out;
  out << differing << " pixels differ, the first at (" << first % actual.width << ", "
      << first / actual.width << "): " << std::hex << actual.pixels[first] << " instead of "
      << expected.pixels[first];
  return out.str();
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

// The test's X server, started for this test program and stopped at its end.
class WindowConsole : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_failure_ = start_server(); }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }
  void SetUp() override { ASSERT_EQ(server_failure_, "") << server_failure_; }

  static std::string start_server() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::strerror(errno);
    // The server names its display on descriptor 3.
    const int to_test = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_test, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp", nullptr};
    const int error = ::posix_spawnp(&server_, argv[0], &actions, nullptr,
                                     const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    ::close(to_test);
    if (error != 0) {
      ::close(ends[0]);
      server_ = -1;
      return std::string("cannot start Xvfb (Debian's package xvfb): ") + std::strerror(error);
    }
    std::string display;
    char c = 0;
    while (::read(ends[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(ends[0]);
    if (display.empty()) return "Xvfb ended without naming its display; run it by hand to see why";
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    return {};
  }

  // The X id of this program's window with the caption. (A search by the caption itself
  // cannot be made: the search's patterns do not match characters beyond ASCII.)
  static std::string window_id() {
    const Ran ours = run({"xdotool", "search", "--pid", std::to_string(::getpid())});
    EXPECT_EQ(ours.status, 0) << "xdotool (Debian's package xdotool) found no window of ours";
    std::istringstream ids(ours.output);
    for (std::string id; ids >> id;) {
      if (run({"xdotool", "getwindowname", id}).output == std::string(caption) + "\n") return id;
    }
    ADD_FAILURE() << "no window of ours has the caption " << caption;
    return {};
  }

  static void focus(const std::string& window) {
    ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", window}).status, 0);
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", window, "10", "10"}).status, 0);
  }

  static Capture capture(const std::string& window) {
    const Ran dump = run({"xwd", "-silent", "-id", window});
    EXPECT_EQ(dump.status, 0) << "xwd (Debian's package x11-apps) failed: " << dump.output;
    std::string failure;
    auto capture = parse_window_dump(dump.output, failure);
    EXPECT_TRUE(capture) << failure;
    return capture ? *capture : Capture{};
  }

  // Captures until the window shows `expected`, handling the window's events in between: the
  // X server delivers a resize or an expose in its own time. Returns the difference left.
  static std::string await_picture(Console& console, const std::string& window,
                                   const Capture& expected) {
    std::string left;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      console.take_press();
      left = difference(capture(window), expected);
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

  static inline pid_t server_ = -1;
  static inline std::string server_failure_;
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

  // Later drawing reaches the window through its damage alone, at the show.
  Operations second{Disc{100, 400, 20, 4}, FilledBox{600, 0, 639, 10, 9}};
  text_at(second, 35, 7, "　　");
  testing::render(*console, second);
  console->show();
  const auto updated = headless_screen({first, second});
  ASSERT_NE(updated, screen);
  EXPECT_EQ(difference(capture(window), expected_window(updated, 640, 432, 1, 0, 0)), "");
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
  focus(window);
  ASSERT_EQ(run({"xdotool", "key", "a", "F6", "Return", "F1", "Escape", "F5", "space", "F3",
                 "shift+F4", "F2", "F12"})
                .status,
            0);
  EXPECT_EQ(take_presses(*console, 5), (std::vector<int>{1, 5, 3, 4, 2}));
  ASSERT_EQ(run({"xdotool", "key", "F1"}).status, 0);
  EXPECT_EQ(take_presses(*console, 1), (std::vector<int>{1}))
      << "F12 or a key release was taken for a press";
}

TEST_F(WindowConsole, AnAutoRepeatedKeyIsNoPress) {
  auto console = open_console(1);
  ASSERT_TRUE(console);
  queue_function_key_down(3, true);
  queue_function_key_down(5, true);
  queue_function_key_down(1, false);
  EXPECT_EQ(take_presses(*console, 1), (std::vector<int>{1}));
  EXPECT_EQ(console->take_press(), std::nullopt);
}

// A pause of a thousand seconds goes on through a press the wake check refuses and ends at
// the one it accepts.
TEST_F(WindowConsole, APressTheWakeCheckAcceptsEndsALongPause) {
  constexpr double pause_unit_ms = 1000;
  auto console = open_console(1, pause_unit_ms);
  ASSERT_TRUE(console);
  focus(window_id());
  console->set_wake_check([](int key) { return key == 4; });
  const Running keys = start({"xdotool", "sleep", "0.3", "key", "F2", "sleep", "0.3", "key", "F4"});
  ASSERT_GT(keys.pid, 0) << "cannot start xdotool";
  const double started_ms = console->now_ms();
  console->perform(Pause{1000});
  const double paused_ms = console->now_ms() - started_ms;
  keys.reap();
  EXPECT_LT(paused_ms, 1000 * pause_unit_ms);
  EXPECT_EQ(console->take_press(), 2);
  EXPECT_EQ(console->take_press(), 4);
  EXPECT_FALSE(console->closed());
}

// The close button, a request to end, SIGTERM and SIGINT each close the console and end the
// wait that is going on; a pause after it is over at once.
TEST_F(WindowConsole, ARequestToCloseEndsTheWait) {
  const std::pair<const char*, std::function<void()>> requests[] = {
      {"close button", [] { queue_close_request(CloseRequest::CloseButton); }},
      {"quit", [] { queue_close_request(CloseRequest::Quit); }},
      {"SIGTERM", [] { ::kill(::getpid(), SIGTERM); }},
      {"SIGINT", [] { ::kill(::getpid(), SIGINT); }},
  };
  for (const auto& [name, request] : requests) {
    constexpr double pause_unit_ms = 1000;
    auto console = open_console(1, pause_unit_ms);
    ASSERT_TRUE(console);
    std::thread requester([&request] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      request();
    });
    EXPECT_FALSE(console->wait_for_press()) << name;
    requester.join();
    EXPECT_TRUE(console->closed()) << name;
    const double started_ms = console->now_ms();
    console->perform(Pause{1000});
    EXPECT_LT(console->now_ms() - started_ms, 1000 * pause_unit_ms) << name;
  }
}

// Without a display the window cannot open: the reason comes back, nothing breaks, and no
// driver that shows nothing stands in for the screen.
TEST(WindowWithoutDisplay, ReturnsTheReason) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  for (const char* no_display : {static_cast<const char*>(nullptr), ":987"}) {
    if (no_display)
      ::setenv("DISPLAY", no_display, 1);
    else
      ::unsetenv("DISPLAY");
    const OpenedWindow window = open_window({});
    EXPECT_FALSE(window.backend) << (no_display ? no_display : "no DISPLAY");
    EXPECT_NE(window.error.find("x11 not available"), std::string::npos) << window.error;
  }
  if (display) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace kuimaru::console
