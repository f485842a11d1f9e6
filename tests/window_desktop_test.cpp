// The window on a desktop with a window manager: its frame, its limits and fullscreen, each
// test on an X server of its own size.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/composition.hpp"
#include "console/console.hpp"
#include "console/window.hpp"
#include "console/window_layout.hpp"
#include "menu/key_bar.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru::console {
namespace {

using testing::Geometry;

constexpr const char* caption = "杭丸体験版";

struct Desktop {
  Desktop(int width, int height)
      : screen_width(width),
        screen_height(height),
        server(width, height, testing::WindowManager::Openbox) {}

  // Opens the console's window with `options`; the test fails when it cannot.
  std::unique_ptr<Console> open(const WindowOptions& options) {
    if (!server.failure().empty()) {
      ADD_FAILURE() << server.failure();
      return nullptr;
    }
    auto window = open_window(options);
    EXPECT_TRUE(window.backend) << window.error;
    if (!window.backend) return nullptr;
    auto console = std::make_unique<Console>(std::move(window.backend),
                                             ConsoleOptions{default_pause_unit_ms, {}, {}});
    id = testing::window_of(::getpid(), caption);
    return console;
  }

  // Handles the window's events until `done`; whether it came.
  static bool handle_until(Console& console, const std::function<bool()>& done) {
    return testing::wait_until([&] {
      console.take_press();
      return done();
    });
  }

  std::optional<Geometry> geometry() const { return testing::root_geometry(id); }

  // Handles the window's events until it is `width` x `height`, framed and, frame and all,
  // centred on the screen (which openbox leaves usable whole); its frame then.
  std::optional<testing::FrameExtents> await_framed(Console& console, int width, int height) {
    std::optional<testing::FrameExtents> frame;
    if (!handle_until(console, [&] {
          frame = testing::frame_extents(id);
          const auto at = geometry();
          return frame && frame->top > 0 && at && at->width == width && at->height == height &&
                 at->x - frame->left == (screen_width - width - frame->left - frame->right) / 2 &&
                 at->y - frame->top == (screen_height - height - frame->top - frame->bottom) / 2;
        })) {
      ADD_FAILURE() << "the window is not framed at " << width << " x " << height
                    << " in the screen's centre: " << describe(frame);
      return std::nullopt;
    }
    return frame;
  }

  std::string describe(const std::optional<testing::FrameExtents>& frame) const {
    std::string text = "frame ";
    text += frame ? std::to_string(frame->left) + " " + std::to_string(frame->right) + " " +
                        std::to_string(frame->top) + " " + std::to_string(frame->bottom)
                  : "unknown";
    const auto at = geometry();
    text += at ? ", window " + std::to_string(at->width) + " x " + std::to_string(at->height) +
                     " at " + std::to_string(at->x) + ", " + std::to_string(at->y)
               : ", window unknown";
    return text;
  }

  int screen_width, screen_height;
  testing::XServer server;
  std::string id;
};

// The window, its frame included, lies on the screen at the largest whole factor that allows.
TEST(WindowOnADesktop, TheFramedWindowFitsTheScreen) {
  // clang-format off
  const struct { int width, height, scale; } cases[] = {
      {1600,  880, 1},
      {1600, 1000, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Desktop desktop(c.width, c.height);
    auto console = desktop.open({});
    ASSERT_TRUE(console);
    const auto frame =
        desktop.await_framed(*console, picture_width * c.scale, picture_height * c.scale);
    ASSERT_TRUE(frame);
    const Geometry at = *desktop.geometry();
    EXPECT_GE(at.x - frame->left, 0);
    EXPECT_GE(at.y - frame->top, 0);
    EXPECT_LE(at.x + at.width + frame->right, c.width);
    EXPECT_LE(at.y + at.height + frame->bottom, c.height);
  }
}

// Asked to grow, the window grows; asked to shrink below the screen, it stays at its size.
TEST(WindowOnADesktop, TheWindowShrinksNoSmallerThanTheScreen) {
  Desktop desktop(1280, 1024);
  auto console = desktop.open({1});
  ASSERT_TRUE(console);
  const auto sized = [&](int width, int height) {
    const auto at = desktop.geometry();
    return at && at->width == width && at->height == height;
  };
  ASSERT_TRUE(desktop.await_framed(*console, picture_width, picture_height));
  ASSERT_EQ(testing::resize_window(desktop.id, 800, 500), "");
  ASSERT_TRUE(Desktop::handle_until(*console, [&] { return sized(800, 500); }));
  ASSERT_EQ(testing::resize_window(desktop.id, 300, 200), "");
  ASSERT_TRUE(Desktop::handle_until(*console, [&] { return !sized(800, 500); }));
  const auto at = desktop.geometry();
  ASSERT_TRUE(at);
  EXPECT_EQ(at->width, picture_width);
  EXPECT_EQ(at->height, picture_height);
}

// Fullscreen on a screen no whole factor above 1 fits, the screen fills its height sharply
// scaled; Alt+Enter brings the window back, F11 makes it fullscreen again.
TEST(WindowOnADesktop, FullscreenFillsTheScreenSharplyAndSwitches) {
  constexpr int width = 1366, height = 768;
  Desktop desktop(width, height);
  auto console = desktop.open({.scale = std::nullopt, .fullscreen = true});
  ASSERT_TRUE(console);
  // Two colours in a corner and a white pixel amid black: the pixel's block, 1.78 window
  // pixels wide and high, keeps a pure white core.
  console->perform(FilledBox{0, 0, 639, 431, palette::black});
  console->perform(FilledBox{0, 0, 319, 215, palette::red});
  console->perform(FilledBox{320, 216, 320, 216, palette::white});
  console->show();
  const auto full = [&] {
    const auto at = desktop.geometry();
    return at && at->width == width && at->height == height;
  };
  ASSERT_TRUE(Desktop::handle_until(*console, full)) << "not fullscreen";
  const Pixel red = composite(console->picture(), console->text())[0];
  const Pixel white = composite(console->picture(), console->text())[216 * picture_width + 320];
  ASSERT_NE(red, white);
  // The screen fills 1137 x 768 from x 114: 1.78 window pixels a screen pixel.
  const auto pixel_at = [](const testing::Capture& capture, int x, int y) {
    return capture.pixels[std::size_t(y) * capture.width + x];
  };
  testing::Capture capture;
  ASSERT_TRUE(Desktop::handle_until(*console, [&] {
    capture = testing::capture_window(desktop.id);
    return capture.width == width && pixel_at(capture, 114, 0) == red &&
           pixel_at(capture, 683, 384) == white;
  })) << "the screen does not fill the height from 114, 0";
  EXPECT_EQ(capture.height, height);
  // clang-format off
  const struct { int x, y; Pixel expected; } points[] = {
      {113,   0, 0},     {114,   0, red},   {1251, 767, 0}, {1250, 767, 0},
      {681, 383, red},   {681, 384, 0},     {683, 384, white},
      // The white pixel's left edge, half of it in the window pixel.
      {682, 384, 0x808080},
  };
  // clang-format on
  for (const auto& p : points)
    EXPECT_EQ(pixel_at(capture, p.x, p.y), p.expected) << p.x << ", " << p.y;
  // Everywhere else as the sharp scaling draws it, black around.
  testing::Capture expected{width, height, std::vector<Pixel>(std::size_t{width} * height, 0)};
  const SharpScaling scaling(proportional_fill(width, height));
  const ScaledArea& fill = scaling.fill();
  const std::vector<Pixel> screen = composite(console->picture(), console->text());
  scaling.draw(screen.data(), {fill.x, fill.y, fill.x + fill.width, fill.y + fill.height},
               reinterpret_cast<std::byte*>(expected.pixels.data() + fill.x), width * 4);
  EXPECT_EQ(testing::difference(capture, expected), "");

  ASSERT_EQ(testing::focus(desktop.id), "");
  ASSERT_EQ(testing::press_keys(desktop.id, {"alt+Return"}), "");
  ASSERT_TRUE(Desktop::handle_until(*console, [&] {
    const auto at = desktop.geometry();
    return at && at->width == picture_width && at->height == picture_height;
  })) << "Alt+Enter did not leave fullscreen";
  ASSERT_EQ(testing::press_keys(desktop.id, {"F11"}), "");
  EXPECT_TRUE(Desktop::handle_until(*console, full)) << "F11 did not enter fullscreen";
  EXPECT_EQ(console->take_press(), std::nullopt);
}

// With the whole fit, fullscreen on a screen no whole factor above 1 fits shows the screen at
// scale 1, centred on black, pixel for pixel.
TEST(WindowOnADesktop, FullscreenAtTheWholeFitIsCentredOnBlack) {
  constexpr int width = 1366, height = 768;
  Desktop desktop(width, height);
  auto console = desktop.open(
      {.scale = std::nullopt, .fullscreen = true, .fullscreen_fit = FullscreenFit::Whole});
  ASSERT_TRUE(console);
  console->perform(FilledBox{0, 0, 639, 431, palette::red});
  console->perform(FilledBox{320, 216, 320, 216, palette::white});
  console->show();
  const std::vector<Pixel> screen = composite(console->picture(), console->text());
  testing::Capture expected{width, height, std::vector<Pixel>(std::size_t{width} * height, 0)};
  widen_rows(screen.data(), centred_layout(width, height, 1), {363, 168, 1003, 600},
             reinterpret_cast<std::byte*>(expected.pixels.data() + 168 * width + 363), width * 4);
  std::string left;
  EXPECT_TRUE(Desktop::handle_until(*console, [&] {
    left = testing::difference(testing::capture_window(desktop.id), expected);
    return left.empty();
  })) << left;
}

// Maximized, the window is larger than a whole factor allows, as it is fullscreen: the screen
// fills it sharply scaled, or at the whole fit stands at the largest whole factor, centred on
// black.
TEST(WindowOnADesktop, MaximizedTheScreenFillsTheWindowAsFullscreen) {
  constexpr int width = 1366, height = 768;
  for (const auto fit : {FullscreenFit::Sharp, FullscreenFit::Whole}) {
    SCOPED_TRACE(fit == FullscreenFit::Sharp ? "sharp" : "whole");
    Desktop desktop(width, height);
    auto console = desktop.open({.scale = 1, .fullscreen_fit = fit});
    ASSERT_TRUE(console);
    console->perform(FilledBox{0, 0, 639, 431, palette::red});
    console->perform(FilledBox{320, 216, 320, 216, palette::white});
    console->show();
    ASSERT_TRUE(desktop.await_framed(*console, picture_width, picture_height));
    ASSERT_EQ(testing::maximize_window(desktop.id), "");
    std::optional<Geometry> at;
    ASSERT_TRUE(Desktop::handle_until(*console,
                                      [&] {
                                        at = desktop.geometry();
                                        return at && at->width > picture_width &&
                                               at->height > picture_height;
                                      }))
        << "not maximized: " << desktop.describe(testing::frame_extents(desktop.id));
    const std::vector<Pixel> screen = composite(console->picture(), console->text());
    testing::Capture expected{at->width, at->height,
                              std::vector<Pixel>(std::size_t(at->width) * at->height, 0)};
    if (fit == FullscreenFit::Sharp) {
      const SharpScaling scaling(proportional_fill(at->width, at->height));
      const ScaledArea& fill = scaling.fill();
      scaling.draw(screen.data(), {fill.x, fill.y, fill.x + fill.width, fill.y + fill.height},
                   reinterpret_cast<std::byte*>(expected.pixels.data() +
                                                std::size_t(fill.y) * at->width + fill.x),
                   at->width * 4);
    } else {
      const int left = (at->width - picture_width) / 2, top = (at->height - picture_height) / 2;
      widen_rows(screen.data(), centred_layout(at->width, at->height, 1),
                 {left, top, left + picture_width, top + picture_height},
                 reinterpret_cast<std::byte*>(expected.pixels.data() +
                                              std::size_t(top) * at->width + left),
                 at->width * 4);
    }
    std::string left;
    EXPECT_TRUE(Desktop::handle_until(*console, [&] {
      left = testing::difference(testing::capture_window(desktop.id), expected);
      return left.empty();
    })) << left;
  }
}

// A scale asked for whose framed window would not fit the screen is reduced to the largest
// that fits, with one line that says so; the window then lies whole on the screen.
TEST(WindowOnADesktop, AScaleThatDoesNotFitIsReducedWithOneLine) {
  Desktop desktop(1366, 768);
  ::testing::internal::CaptureStderr();
  auto console = desktop.open({2});
  const bool opened = console != nullptr;
  const auto frame =
      opened ? desktop.await_framed(*console, picture_width, picture_height) : std::nullopt;
  const std::string told = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(frame);
  EXPECT_EQ(told, reduced_scale_notice(2, 1) + "\n");
}

// Fullscreen on 1366 x 768 the screen fills 1137 x 768 from x 114, sharply scaled: a click is
// mapped back through that scaling to the key cap it lands on. Clicks beside the caps bring
// nothing; those on caps bring their keys, in order.
TEST(WindowOnADesktop, AClickFullscreenFindsTheKeyCapThroughTheSharpScaling) {
  constexpr int width = 1366, height = 768;
  Desktop desktop(width, height);
  auto console = desktop.open({.scale = std::nullopt, .fullscreen = true});
  ASSERT_TRUE(console);
  for (int i = 0; i < 5; ++i) testing::render(*console, menu::key_cap(i));
  console->key_caps_drawn(menu::key_cap_areas(5));
  console->show();
  ASSERT_TRUE(Desktop::handle_until(*console, [&] {
    const auto at = desktop.geometry();
    return at && at->width == width && at->height == height;
  })) << "not fullscreen";
  const ScaledArea fill = proportional_fill(width, height);
  // The window pixel that holds screen pixel (x, y)'s middle.
  const auto window_pixel = [&](ScreenPoint p) {
    return std::pair{fill.x + (2 * p.x + 1) * fill.width / (2 * picture_width),
                     fill.y + (2 * p.y + 1) * fill.height / (2 * picture_height)};
  };
  // clang-format off
  const ScreenPoint clicked[] = {
      {13, 420}, {54, 411}, {95, 431}, {447, 431}, {300, 200},  // beside the caps: nothing
      {14, 412},   // F1's top left corner
      {446, 431},  // F5's bottom right corner
      {230, 421},  // F3's middle
      {182, 412},  // F2's top right corner
  };
  // clang-format on
  for (const ScreenPoint point : clicked) {
    const auto [x, y] = window_pixel(point);
    ASSERT_EQ(testing::click(desktop.id, x, y), "") << point.x << ", " << point.y;
  }
  std::vector<int> keys;
  testing::wait_until([&] {
    while (const auto key = console->take_press()) keys.push_back(*key);
    return keys.size() >= 4;
  });
  EXPECT_EQ(keys, (std::vector<int>{1, 5, 3, 2}));
}

// With another window in front, the click that brings the console's window forward is a
// click on its key cap too.
TEST(WindowOnADesktop, TheClickThatBringsTheWindowForwardPressesTheCap) {
  Desktop desktop(1280, 1024);
  auto console = desktop.open({1});
  ASSERT_TRUE(console);
  ASSERT_TRUE(desktop.await_framed(*console, picture_width, picture_height));
  testing::render(*console, menu::key_cap(2));
  console->key_caps_drawn({{menu::key_cap_area(2), 3}});
  console->show();
  const testing::OtherWindow other(1000, 0, 200, 100);
  ASSERT_TRUE(testing::wait_until([&] { return other.focused(); })) << "the other window";
  const console::PixelRect cap = menu::key_cap_area(2);
  ASSERT_EQ(testing::click(desktop.id, (cap.x0 + cap.x1) / 2, (cap.y0 + cap.y1) / 2), "");
  std::optional<int> key;
  testing::wait_until([&] {
    key = console->take_press();
    return key.has_value();
  });
  EXPECT_EQ(key, 3);
  EXPECT_FALSE(other.focused()) << "the click left the other window in front";
}

}  // namespace
}  // namespace kuimaru::console
