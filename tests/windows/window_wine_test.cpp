// The Windows edition in its real window, run by wine on the tests' own X server: driven by
// real key presses, compared pixel for pixel with the headless run at the same moments, ended
// by the close button and Alt+F4, and starting the area program only from where it belongs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/picture.hpp"
#include "console/window_layout.hpp"
#include "tests/support/flow_run.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/window_run.hpp"
#include "tests/support/x_display.hpp"
#include "tests/windows/wine_prefix.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using testing::category_waiting;
using testing::headless_main_menu;
using testing::main_menu_printed;
using testing::TraceLine;
using testing::WindowRun;

constexpr const char* area_program_name = "KAZEMIRO.exe";

// The name wine gives a file of the Unix file system: on drive Z:, with backslashes.
std::string windows_name(const fs::path& file) {
  std::string name = "Z:" + file.string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The suite shares one Wine prefix of its own, made once: making one takes seconds.
class WineWindow : public testing::XDisplayTest {
 protected:
  static void SetUpTestSuite() {
    XDisplayTest::SetUpTestSuite();
    prefix_ = testing::fresh_folder("wine-prefix");
    prefix_failure_ = testing::make_wine_prefix(prefix_);
  }
  static void TearDownTestSuite() {
    end_wine_server();
    fs::remove_all(prefix_);
    XDisplayTest::TearDownTestSuite();
  }

  // kuimaru.exe stands in a folder "bin" of the test's own folder and is started from
  // "elsewhere", so that its own folder is never the current one.
  void SetUp() override {
    XDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(prefix_failure_, "");
    folder_ = fs::canonical(testing::fresh_folder(
        std::string("wine-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(bin());
    fs::create_directories(elsewhere());
    fs::copy_file(KUIMARU_WINDOWS_EXECUTABLE, bin() / "kuimaru.exe");
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  fs::path bin() const { return folder_ / "bin"; }
  fs::path elsewhere() const { return folder_ / "elsewhere"; }
  fs::path shot(const std::string& name) const { return folder_ / (name + ".png"); }

  testing::WindowRunOptions window_run() const {
    return {folder_, {KUIMARU_WINE, (bin() / "kuimaru.exe").string()}, elsewhere()};
  }
  std::vector<TraceLine> run_headless(const std::string& script) const {
    return testing::run_headless(folder_, script);
  }

  // Runs kuimaru.exe at scale 1 until the main menu has printed its texts, with the keyboard
  // on its window; returns the trace line there.
  std::optional<std::size_t> start_to_main_menu(WindowRun& program) {
    if (!program.process().started()) {
      ADD_FAILURE() << program.process().failure();
      return std::nullopt;
    }
    const auto at = program.await(main_menu_printed(), 0);
    if (!at) return at;
    if (const std::string failure = testing::focus(program.window()); !failure.empty()) {
      ADD_FAILURE() << failure;
      return std::nullopt;
    }
    return at;
  }

  // Ends this prefix's server and whatever it still runs. Wine keeps the screen's size as its
  // server found it, so that a program on another X server needs a server of its own.
  static void end_wine_server() { testing::end_wine_server(); }

  fs::path folder_;

 private:
  static inline fs::path prefix_;
  static inline std::string prefix_failure_;
};

// Into the intersection category and back, as the headless run shows them; then the
// coordinate area starts the program beside kuimaru.exe, in its own folder, and kuimaru ends.
TEST_F(WineWindow, ShowsWhatTheHeadlessRunShowsAndStartsTheAreaProgramBesideIt) {
  fs::copy_file(KUIMARU_FAKE_AREA_PROGRAM, bin() / area_program_name);
  const testing::IntersectionAndBack tour(folder_);

  WindowRun program(window_run(), {"--scale", "1"});
  auto at = start_to_main_menu(program);
  ASSERT_TRUE(at);
  at = tour.walk(program, *at);
  ASSERT_TRUE(at);
  ASSERT_TRUE(program.await({"state EntryRunning 4 1", "state Launched"}, *at + 1));
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();

  const fs::path note = bin() / "started";
  ASSERT_TRUE(testing::wait_for_file(note)) << "the area program did not run in its own folder";
  EXPECT_EQ(testing::file_text(note),
            windows_name(bin() / area_program_name) + "\n" + windows_name(bin()) + "\n");
}

// The current folder is never searched: a program there is not started, the start fails as
// on Linux, and the window stays until it is closed.
TEST_F(WineWindow, AnAreaProgramOnlyInTheCurrentFolderIsNotStarted) {
  fs::copy_file(KUIMARU_FAKE_AREA_PROGRAM, elsewhere() / area_program_name);
  WindowRun program(window_run(), {"--scale", "1"});
  auto at = start_to_main_menu(program);
  ASSERT_TRUE(at);
  ASSERT_EQ(program.press("F4"), "");
  at = program.await({category_waiting(4)}, *at + 1);
  ASSERT_TRUE(at);
  ASSERT_EQ(program.press("F1"), "");
  const auto run = program.await({"state EntryRunning 4 1", "run \"KAZEMIRO.exe\""}, *at + 1);
  ASSERT_TRUE(run);
  ASSERT_TRUE(program.await({category_waiting(4)}, *run + 1));
  const std::string failure = program.trace()[*run + 1].text;
  const std::string searched =
      "run failed: \"KAZEMIRO.exe\" was not found in " + windows_name(bin()) + ", ";
  EXPECT_TRUE(failure.starts_with(searched)) << failure;
  EXPECT_EQ(failure.find(windows_name(elsewhere())), std::string::npos)
      << "the current folder was searched: " << failure;
  EXPECT_FALSE(fs::exists(elsewhere() / "started")) << "the program in the current folder ran";
  EXPECT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
      << "kuimaru ended after the failed start";
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  EXPECT_NE(program.output().find("kuimaru: cannot start KAZEMIRO.exe: "), std::string::npos)
      << program.output();
}

// The close button and Alt+F4 end the program with exit 0, in a pause with no key armed, in
// the twinkle that waits for one and on the closing screen; Alt+F4 is no press of F4.
TEST_F(WineWindow, TheCloseButtonAndAltF4EndItWithExitZero) {
  // clang-format off
  const struct { const char* moment; bool closing_screen; std::vector<std::string> awaited; } moments[] = {
      {"the opening's first pause", false, {"state Opening", "wait 200"}},
      {"the main menu's twinkle",   false, main_menu_printed()},
      {"the closing screen",        true,  {"state EntryRunning 1 4", "state Halted"}},
  };
  // clang-format on
  for (const auto& moment : moments) {
    for (const bool alt_f4 : {false, true}) {
      SCOPED_TRACE(std::string(moment.moment) + (alt_f4 ? ", Alt+F4" : ", the close button"));
      WindowRun program(window_run(), {"--scale", "1"});
      ASSERT_TRUE(program.process().started()) << program.process().failure();
      std::optional<std::size_t> at = 0;
      if (moment.closing_screen) {
        at = start_to_main_menu(program);
        ASSERT_TRUE(at);
        ASSERT_EQ(program.press("F1"), "");
        at = program.await({category_waiting(1)}, *at + 1);
        ASSERT_TRUE(at);
        ASSERT_EQ(program.press("F4"), "");
      }
      at = program.await(moment.awaited, *at);
      ASSERT_TRUE(at);
      ASSERT_EQ(testing::focus(program.window()), "");
      ASSERT_EQ(alt_f4 ? program.press("alt+F4") : testing::close_window(program.window()), "");
      EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
      const auto trace = program.trace();
      EXPECT_TRUE(
          std::none_of(trace.begin() + static_cast<std::ptrdiff_t>(*at), trace.end(),
                       [](const TraceLine& line) { return line.text.starts_with("press"); }))
          << "a press was taken as the window closed";
    }
  }
}

// Esc does nothing on the menu; once the closing screen has halted the program it closes the
// window, as Alt+F4 does, with exit 0 and nothing more in the trace.
TEST_F(WineWindow, EscClosesTheWindowOnlyOnceTheClosingScreenHasHalted) {
  WindowRun program(window_run(), {"--scale", "1"});
  auto at = start_to_main_menu(program);
  ASSERT_TRUE(at);
  ASSERT_EQ(program.press("Escape"), "");
  ASSERT_EQ(program.press("F1"), "");
  at = program.await({category_waiting(1)}, *at + 1);
  ASSERT_TRUE(at) << "Esc on the main menu did something";
  ASSERT_EQ(program.press("F4"), "");
  at = program.await({"state EntryRunning 1 4", "state Halted"}, *at + 1);
  ASSERT_TRUE(at);
  ASSERT_EQ(testing::focus(program.window()), "");
  ASSERT_EQ(program.press("Escape"), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  EXPECT_EQ(program.trace().size(), *at + 1) << program.trace().back().text;
}

// F10 and a lone Alt would enter the system's menu loop, which holds every pause; a function
// key pressed with Ctrl or Alt held is no press of that key. The twinkle goes on after each,
// and none is taken as a press.
TEST_F(WineWindow, F10AltAndHeldModifiersLeaveTheTwinkleGoing) {
  WindowRun program(window_run(), {"--scale", "1"});
  auto at = start_to_main_menu(program);
  ASSERT_TRUE(at);
  const std::size_t menu_printed = *at;
  const auto trace = program.trace();
  const auto pause =
      std::find_if(trace.begin() + static_cast<std::ptrdiff_t>(*at), trace.end(),
                   [](const TraceLine& line) { return line.text.starts_with("wait "); });
  ASSERT_NE(pause, trace.end()) << "the twinkle has no pause";
  for (const char* key : {"F10", "alt", "ctrl+F2", "alt+F2", "ctrl+alt+F3"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(program.press(key), "");
    const std::size_t pressed = program.trace().size();
    ASSERT_TRUE(program.await({pause->text, pause->text, pause->text}, pressed))
        << "the twinkle stopped";
  }
  const auto after = program.trace();
  EXPECT_TRUE(std::none_of(after.begin() + static_cast<std::ptrdiff_t>(menu_printed), after.end(),
                           [](const TraceLine& line) { return line.text.starts_with("press"); }))
      << "a key was taken as a press";
  EXPECT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt);
}

// Unless a scale is given, the largest whole factor whose window, frame included, fits the
// screen: on the tests' 1280 x 1024 screen twice the size would fit only without the frame.
TEST_F(WineWindow, TheWindowFitsTheScreenWithItsFrame) {
  WindowRun program(window_run(), {});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  ASSERT_TRUE(program.await(main_menu_printed(), 0));
  const testing::Capture shown = testing::capture_window(program.window());
  EXPECT_EQ(shown.width, console::picture_width);
  EXPECT_EQ(shown.height, console::picture_height);
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
}

// The screen at `scale`, its top left corner at `x`, `y` of a black `width` x `height` window;
// `ignored` gets the window pixels of the eye highlights.
testing::Capture centred_on_black(const testing::Capture& screen, int width, int height, int scale,
                                  int x, int y, std::vector<testing::Point>& ignored) {
  testing::Capture window{width, height, std::vector<console::Pixel>(std::size_t(width) * height)};
  for (int row = 0; row < screen.height * scale; ++row) {
    for (int column = 0; column < screen.width * scale; ++column) {
      window.pixels[std::size_t(y + row) * width + std::size_t(x + column)] =
          screen.pixels[std::size_t(row / scale) * screen.width + std::size_t(column / scale)];
    }
  }
  for (const auto& point : testing::eye_highlights()) {
    for (int dy = 0; dy < scale; ++dy) {
      for (int dx = 0; dx < scale; ++dx)
        ignored.push_back({x + point.x * scale + dx, y + point.y * scale + dy});
    }
  }
  return window;
}

// Resized, the window shows the screen centred on black, drawn again whole. (Wine keeps a
// window that the X server alone resizes within the screen, short of twice the size.)
TEST_F(WineWindow, AResizedWindowShowsTheScreenCentredOnBlack) {
  run_headless(headless_main_menu() + "shot " + shot("main-menu").string() + "\n");
  const testing::Capture screen = console::read_png(shot("main-menu"));
  // clang-format off
  const struct { int width, height, scale, x, y; } sizes[] = {
      {900,  700, 1, 130, 134},
      {700,  500, 1, 30,  34},
      {641,  433, 1, 0,   0},
  };
  // clang-format on
  WindowRun program(window_run(), {"--scale", "1"});
  ASSERT_TRUE(start_to_main_menu(program));
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    ASSERT_EQ(testing::resize_window(program.window(), size.width, size.height), "");
    std::vector<testing::Point> ignored;
    const testing::Capture expected =
        centred_on_black(screen, size.width, size.height, size.scale, size.x, size.y, ignored);
    const auto deadline = std::chrono::steady_clock::now() + testing::patience;
    std::string left;
    do {
      left = testing::difference(testing::capture_window(program.window()), expected, ignored);
    } while (!left.empty() && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(left, "");
  }
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
}

// Whether the window stands at `expected`, as the X server holds it.
bool stands_at(const std::string& window, const testing::Geometry& expected) {
  const auto at = testing::root_geometry(window);
  return at && at->x == expected.x && at->y == expected.y && at->width == expected.width &&
         at->height == expected.height;
}

// Waits until the window stands at `place` and shows `expected` but for `ignored`; the
// difference left, or where the window stands instead.
std::string await_shown(const std::string& window, const testing::Geometry& place,
                        const testing::Capture& expected,
                        const std::vector<testing::Point>& ignored) {
  std::string left;
  testing::wait_until([&] {
    if (!stands_at(window, place)) {
      const auto at = testing::root_geometry(window);
      left = at ? "the window stands at " + std::to_string(at->x) + ", " + std::to_string(at->y) +
                      " " + std::to_string(at->width) + " x " + std::to_string(at->height)
                : "the window has no geometry";
      return false;
    }
    left = testing::difference(testing::capture_window(window), expected, ignored);
    return left.empty();
  });
  return left;
}

// F11 and Alt+Enter each make the window a frameless one over the whole screen, the screen
// scaled and centred on black: 1280 x 1024 takes it at twice its size, exactly, with 80 rows
// of black above and below. The same key brings the window back where it was, at its size.
// --fullscreen starts it so. None of the keys is a press.
TEST_F(WineWindow, F11AndAltEnterSwitchFullscreenAndBack) {
  run_headless(headless_main_menu() + "shot " + shot("main-menu").string() + "\n");
  const testing::Capture screen = console::read_png(shot("main-menu"));
  std::vector<testing::Point> ignored_full, ignored_windowed;
  const testing::Capture full = centred_on_black(screen, 1280, 1024, 2, 0, 80, ignored_full);
  const testing::Capture windowed =
      centred_on_black(screen, screen.width, screen.height, 1, 0, 0, ignored_windowed);
  const testing::Geometry whole_screen{0, 0, 1280, 1024};
  const auto no_press_after = [](const WindowRun& program, std::size_t line) {
    const auto trace = program.trace();
    return std::none_of(trace.begin() + static_cast<std::ptrdiff_t>(line), trace.end(),
                        [](const TraceLine& text) { return text.text.starts_with("press"); });
  };

  {
    WindowRun program(window_run(), {"--scale", "1"});
    const auto menu_printed = start_to_main_menu(program);
    ASSERT_TRUE(menu_printed);
    const auto before = testing::root_geometry(program.window());
    ASSERT_TRUE(before);
    ASSERT_EQ(before->width, screen.width);
    ASSERT_EQ(before->height, screen.height);
    for (const char* key : {"F11", "alt+Return"}) {
      SCOPED_TRACE(key);
      ASSERT_EQ(testing::focus(program.window()), "");
      ASSERT_EQ(program.press(key), "");
      EXPECT_EQ(await_shown(program.window(), whole_screen, full, ignored_full), "")
          << "not fullscreen";
      ASSERT_EQ(testing::focus(program.window()), "");
      ASSERT_EQ(program.press(key), "");
      EXPECT_EQ(await_shown(program.window(), *before, windowed, ignored_windowed), "")
          << "not back as it was";
    }
    EXPECT_TRUE(no_press_after(program, *menu_printed)) << "a key was taken as a press";
    ASSERT_EQ(testing::close_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }

  WindowRun program(window_run(), {"--scale", "1", "--fullscreen"});
  const auto menu_printed = start_to_main_menu(program);
  ASSERT_TRUE(menu_printed);
  EXPECT_EQ(await_shown(program.window(), whole_screen, full, ignored_full), "")
      << "--fullscreen did not start it fullscreen";
  ASSERT_EQ(program.press("F11"), "");
  EXPECT_TRUE(testing::wait_until([&] {
    const auto at = testing::root_geometry(program.window());
    return at && at->width == screen.width && at->height == screen.height;
  })) << "F11 did not bring the window of --scale 1";
  EXPECT_TRUE(no_press_after(program, *menu_printed)) << "a key was taken as a press";
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
}

// The window destroyed from outside (taken as the child of another program's window, which
// that program then destroys) and the end of the session each end kuimaru.exe as a close does,
// with exit 0.
TEST_F(WineWindow, AWindowDestroyedFromOutsideOrTheSessionsEndIsAClose) {
  for (const char* outside : {"reparent", "end-session"}) {
    SCOPED_TRACE(outside);
    WindowRun program(window_run(), {"--scale", "1"});
    ASSERT_TRUE(start_to_main_menu(program));
    const testing::Ran acted = testing::run({KUIMARU_WINE, KUIMARU_OUTSIDE_PROGRAM, outside});
    EXPECT_EQ(acted.status, 0) << acted.output;
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }
}

// A left click on a key cap that the screen shows is a press of its key, taken as the
// keyboard's press is, in the window at scale 1 and fullscreen (twice the size, 80 rows of
// black above); anywhere else a click is nothing.
TEST_F(WineWindow, AClickOnAKeyCapShownIsAPressOfItsKey) {
  const testing::KeyCapClicks clicks(folder_);
  // clang-format off
  const struct { const char* what; std::vector<std::string> options; int scale; testing::Point origin; } windows[] = {
      {"scale 1",    {"--scale", "1"},                 1, {0, 0}},
      {"fullscreen", {"--scale", "1", "--fullscreen"}, 2, {0, 80}},
  };
  // clang-format on
  for (const auto& w : windows) {
    SCOPED_TRACE(w.what);
    WindowRun program(window_run(), w.options);
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    ASSERT_TRUE(clicks.walk(program, w.scale, w.origin));
    ASSERT_EQ(testing::close_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }
}

// On a 1366 x 768 screen no whole factor above 1 fits: fullscreen, the screen fills its height,
// sharply scaled, centred on black; with the whole fit it stands at scale 1, centred on black.
// --scale 2, whose framed window would not fit, opens at scale 1 with one line that says so.
TEST_F(WineWindow, OnAScreenNoWholeFactorFitsFullscreenIsSharpOrWholeAndAScaleIsReduced) {
  constexpr int width = 1366, height = 768;
  run_headless(headless_main_menu() + "shot " + shot("main-menu").string() + "\n");
  const testing::Capture screen = console::read_png(shot("main-menu"));
  const console::SharpScaling scaling(console::proportional_fill(width, height));
  const console::ScaledArea& fill = scaling.fill();
  ASSERT_GT(fill.x, 0);
  ASSERT_EQ(fill.height, height);
  testing::Capture full{width, height, std::vector<console::Pixel>(std::size_t{width} * height)};
  scaling.draw(screen.pixels.data(), {fill.x, fill.y, fill.x + fill.width, fill.y + fill.height},
               reinterpret_cast<std::byte*>(full.pixels.data() + fill.x),
               std::ptrdiff_t{width} * std::ptrdiff_t{sizeof(console::Pixel)});
  // The window pixels that the eye highlights' pixels take part in, a pixel more each side.
  std::vector<testing::Point> ignored;
  const double factor = double(fill.height) / console::picture_height;
  for (const auto& point : testing::eye_highlights()) {
    for (int y = int(point.y * factor) - 1; y <= int((point.y + 1) * factor) + 1; ++y) {
      for (int x = int(point.x * factor) - 1; x <= int((point.x + 1) * factor) + 1; ++x)
        ignored.push_back({fill.x + x, fill.y + y});
    }
  }

  const testing::XServer small_screen(width, height, testing::WindowManager::Absent);
  ASSERT_EQ(small_screen.failure(), "");
  // Wine's server for this screen, ended before the screen goes, for the tests after.
  end_wine_server();
  const struct WineServerOfThisScreen {
    ~WineServerOfThisScreen() { end_wine_server(); }
  } wine_server_of_this_screen;
  std::vector<testing::Point> ignored_whole;
  const testing::Capture whole =
      centred_on_black(screen, width, height, 1, (width - console::picture_width) / 2,
                       (height - console::picture_height) / 2, ignored_whole);
  // clang-format off
  const struct { std::vector<std::string> options; const testing::Capture& shown;
                 const std::vector<testing::Point>& ignored; } fits[] = {
      {{"--fullscreen"},                                full,  ignored},
      {{"--fullscreen", "--fullscreen-fit", "whole"},   whole, ignored_whole},
  };
  // clang-format on
  for (const auto& fit : fits) {
    SCOPED_TRACE(fit.options.back());
    WindowRun program(window_run(), fit.options);
    ASSERT_TRUE(start_to_main_menu(program));
    EXPECT_EQ(await_shown(program.window(), {0, 0, width, height}, fit.shown, fit.ignored), "");
    ASSERT_EQ(testing::close_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }

  WindowRun program(window_run(), {"--scale", "2"});
  ASSERT_TRUE(start_to_main_menu(program));
  const testing::Capture shown = testing::capture_window(program.window());
  EXPECT_EQ(shown.width, console::picture_width);
  EXPECT_EQ(shown.height, console::picture_height);
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  EXPECT_NE(program.output().find(console::reduced_scale_notice(2, 1) + "\n"), std::string::npos)
      << program.output();
}

}  // namespace
}  // namespace kuimaru
