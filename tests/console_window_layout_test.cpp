// Where the screen lies in a window of any size, and its widening into the window's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/message.hpp"
#include "console/window_layout.hpp"

namespace kuimaru::console {
namespace {

TEST(WindowLayout, TheLargestWholeFactorThatFitsIsCentred) {
  // clang-format off
  const struct { int width, height; Layout expected; } cases[] = {
      {640,  432,  {1, 0, 0}},
      {1279, 863,  {1, 319, 215}},
      {1280, 864,  {2, 0, 0}},
      {1920, 1080, {2, 320, 108}},
      {4000, 864,  {2, 1360, 0}},
      {3840, 2160, {5, 320, 0}},
      // Smaller than the screen: scale 1, overhanging on both sides alike.
      {100,  50,   {1, -270, -191}},
      {0,    0,    {1, -320, -216}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(fitting_scale(c.width, c.height), c.expected.scale);
    EXPECT_EQ(fitting_layout(c.width, c.height), c.expected);
  }
}

TEST(WindowLayout, AKeptScaleIsCentredInAnySize) {
  EXPECT_EQ(centred_layout(1920, 1080, 1), (Layout{1, 640, 324}));
  EXPECT_EQ(centred_layout(1000, 600, 2), (Layout{2, -140, -132}));
}

TEST(WindowLayout, ASurfaceWhoseBytesAnIntCannotCountCannotBeMade) {
  // clang-format off
  const struct { int width, height; bool countable; } cases[] = {
      {640,   432,   true},
      {16384, 32767, true},   // 2,147,418,112 bytes
      {16385, 32767, false},
      {32767, 32767, false},
      {0,     0,     true},
      {-1,    432,   false},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(surface_size_countable(c.width, c.height), c.countable)
        << c.width << " x " << c.height;
  }
}

TEST(WindowLayout, DamageCoversItsScaledPixelsCutToTheWindow) {
  // clang-format off
  const struct { Layout layout; PixelRect damage; int width, height; PixelRect expected; } cases[] = {
      {{1, 0, 0},       {10, 20, 30, 40},      640,  432,  {10, 20, 30, 40}},
      {{2, 320, 108},   {10, 20, 30, 40},      1920, 1080, {340, 148, 380, 188}},
      {{3, 0, 0},       {0, 0, 640, 432},      1920, 1296, {0, 0, 1920, 1296}},
      // Overhanging the window: only what lies in it.
      {{2, -140, -132}, {0, 0, 640, 432},      1000, 600,  {0, 0, 1000, 600}},
      {{2, -140, -132}, {0, 0, 50, 50},        1000, 600,  {0, 0, -40, -32}},  // none
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(window_area(c.layout, c.damage, c.width, c.height), c.expected);
  }
}

// A screen whose every pixel is its own index, so that each window pixel tells where it came
// from.
std::vector<Pixel> numbered_screen() {
  std::vector<Pixel> screen(std::size_t(picture_width) * picture_height);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<Pixel>(i);
  return screen;
}

TEST(WindowLayout, RowsAreWidenedNearestNeighbour) {
  const auto screen = numbered_screen();
  // clang-format off
  const struct { Layout layout; PixelRect area; } cases[] = {
      {{1, 0, 0},      {5, 7, 20, 9}},
      {{2, 0, 0},      {0, 0, 9, 5}},
      {{3, 10, 4},     {11, 5, 30, 17}},  // starts inside a widened pixel and row
      {{3, -100, -50}, {0, 0, 41, 13}},   // the screen overhangs the window
      {{1, 0, 0},      {0, 431, 640, 432}},     // the last row, whole
      {{2, 0, 0},      {1270, 860, 1280, 864}},  // ends at the screen's last pixel
      {{3, 1, 0},      {1900, 0, 1921, 4}},     // ends at its right edge, off the grid
      {{4, 0, 0},      {5, 0, 7, 2}},           // inside one widened pixel
  };
  // clang-format on
  for (const auto& c : cases) {
    const int width = c.area.x1 - c.area.x0, height = c.area.y1 - c.area.y0;
    const int pitch_pixels = width + 3;  // rows need not be packed
    std::vector<Pixel> window(std::size_t(pitch_pixels) * height, 0xdeadbeef);
    widen_rows(screen.data(), c.layout, c.area, reinterpret_cast<std::byte*>(window.data()),
               std::ptrdiff_t{pitch_pixels} * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < pitch_pixels; ++x) {
        const Pixel got = window[std::size_t(y) * pitch_pixels + x];
        if (x >= width) {
          EXPECT_EQ(got, 0xdeadbeef) << "written past the area at " << x << ", " << y;
          continue;
        }
        const int screen_x = (c.area.x0 + x - c.layout.x) / c.layout.scale;
        const int screen_y = (c.area.y0 + y - c.layout.y) / c.layout.scale;
        ASSERT_EQ(got, screen[std::size_t(screen_y) * picture_width + screen_x])
            << "window pixel " << c.area.x0 + x << ", " << c.area.y0 + y << " at scale "
            << c.layout.scale;
      }
    }
  }
}

TEST(WindowLayout, TheBordersAndTheScreenCoverTheWindowOnce) {
  // clang-format off
  const struct { int width, height; bool filling; } cases[] = {
      {640, 432, false}, {800, 500, false}, {1300, 900, false}, {1000, 432, true},
      {641, 1000, true}, {700, 300, false},  // smaller than the screen: it overhangs
  };
  // clang-format on
  for (const auto& c : cases) {
    WindowScaling scaling;
    scaling.fit(c.width, c.height, c.filling);
    std::vector<int> covered(std::size_t(c.width) * c.height, 0);
    const auto cover = [&](const PixelRect& rect) {
      for (int y = rect.y0; y < rect.y1; ++y)
        for (int x = rect.x0; x < rect.x1; ++x) ++covered[std::size_t(y) * c.width + x];
    };
    cover(scaling.screen_area());
    for (const PixelRect& border : scaling.borders()) {
      EXPECT_TRUE(border.empty() || (border.x0 >= 0 && border.y0 >= 0 && border.x1 <= c.width &&
                                     border.y1 <= c.height));
      if (!border.empty()) cover(border);
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), std::ptrdiff_t(covered.size()))
        << c.width << " x " << c.height << (c.filling ? ", filling" : "");
  }
}

TEST(WindowLayout, TheFrameCountsInTheLargestWholeFactor) {
  // clang-format off
  const struct { int usable_width, usable_height, frame_width, frame_height, expected; } cases[] = {
      {1600,  880,  0,  0, 2},
      {1600,  880,  2, 24, 1},
      {1600, 1000,  2, 24, 2},
      {1282,  888,  2, 24, 2},
      {1281,  888,  2, 24, 1},
      {1282,  887,  2, 24, 1},
      { 600,  400,  2, 24, 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(framed_fitting_scale(c.usable_width, c.usable_height, c.frame_width, c.frame_height),
              c.expected)
        << c.usable_width << " x " << c.usable_height << " framed " << c.frame_width << " x "
        << c.frame_height;
  }
}

// A scale asked for is kept while it fits; one that does not is reduced to the largest that
// does, and so marked for the user to be told.
TEST(WindowLayout, AScaleThatDoesNotFitIsReducedToTheLargestThatDoes) {
  // clang-format off
  const struct { std::optional<int> asked; int fitting; OpeningScale expected; } cases[] = {
      {std::nullopt, 1, {1, false}},
      {std::nullopt, 3, {3, false}},
      {1,            3, {1, false}},
      {3,            3, {3, false}},
      {4,            3, {3, true}},
      {2,            1, {1, true}},
      {16,           1, {1, true}},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(opening_scale(c.asked, c.fitting), c.expected)
        << (c.asked ? std::to_string(*c.asked) : "none") << " in " << c.fitting;
  }
  set_message_language(Language::English);
  EXPECT_EQ(reduced_scale_notice(2, 1),
            "kuimaru: the window at scale 2 would not fit the screen: it opens at scale 1, the "
            "largest that fits");
  set_message_language(Language::Japanese);
  EXPECT_EQ(reduced_scale_notice(3, 2),
            "kuimaru: 拡大率 3 のウィンドウは画面に収まらないため、収まる最大の拡大率 2 "
            "で開きます");
  set_message_language(Language::English);
}

TEST(WindowLayout, ACentredWindowNeverStartsBeforeItsArea) {
  EXPECT_EQ(centred_start(0, 1280, 640), 320);
  EXPECT_EQ(centred_start(24, 1000, 641), 203);
  EXPECT_EQ(centred_start(24, 600, 641), 24);
  EXPECT_EQ(centred_start(-1280, 1280, 1282), -1280);
}

TEST(WindowLayout, TheFillKeepsTheScreensProportionsCentred) {
  // clang-format off
  const struct { int width, height; ScaledArea expected; } cases[] = {
      { 640,  432, {  0,  0,  640,  432}},
      {1280,  864, {  0,  0, 1280,  864}},
      {1366,  768, {114,  0, 1137,  768}},
      {1920, 1080, {160,  0, 1600, 1080}},
      {1024,  768, {  0, 38, 1024,  691}},
      {   0,    0, {  0,  0,    0,    0}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const ScaledArea fill = proportional_fill(c.width, c.height);
    EXPECT_EQ(fill, c.expected) << c.width << " x " << c.height;
    // Within a pixel of the screen's own proportions.
    EXPECT_LE(std::abs(fill.width * picture_height - fill.height * picture_width),
              std::max(picture_width, picture_height))
        << c.width << " x " << c.height;
  }
}

// A screen of every pixel different, as no drawing would make it.
std::vector<Pixel> noise_screen(unsigned seed) {
  std::vector<Pixel> screen(std::size_t{picture_width} * picture_height);
  for (auto& pixel : screen) {
    seed = seed * 1664525u + 1013904223u;
    pixel = seed >> 8;
  }
  return screen;
}

std::vector<Pixel> sharp(const std::vector<Pixel>& screen, const ScaledArea& fill) {
  std::vector<Pixel> out(std::size_t(fill.width) * std::size_t(fill.height), 0xABCDEF);
  const SharpScaling scaling(fill);
  scaling.draw(screen.data(), {fill.x, fill.y, fill.x + fill.width, fill.y + fill.height},
               reinterpret_cast<std::byte*>(out.data()), std::ptrdiff_t{fill.width} * 4);
  return out;
}

// A click on the window finds the screen pixel drawn where it is, the scaling undone, and
// nothing on the black around the screen.
TEST(WindowLayout, AWindowPixelMapsBackToTheScreenPixelItShows) {
  // clang-format off
  const struct { int width, height, x, y; std::optional<ScreenPoint> expected; } cases[] = {
      {640,  432,    0,   0, ScreenPoint{0, 0}},
      {640,  432,  639, 431, ScreenPoint{639, 431}},
      {1280, 1024,   0,  79, std::nullopt},  // scale 2, 80 rows of black above and below
      {1280, 1024,   0,  80, ScreenPoint{0, 0}},
      {1280, 1024, 109, 943, ScreenPoint{54, 431}},
      {1280, 1024, 109, 944, std::nullopt},
      {1000,  900, 179, 500, std::nullopt},  // scale 1 from x 180
      {1000,  900, 180, 500, ScreenPoint{0, 266}},
      {500,   300,   0,   0, ScreenPoint{70, 66}},  // smaller than the screen: cut on all sides
  };
  // clang-format on
  for (const auto& c : cases) {
    WindowScaling scaling;
    scaling.fit(c.width, c.height, false);
    EXPECT_EQ(scaling.screen_point(c.x, c.y), c.expected)
        << c.width << " x " << c.height << " at " << c.x << ", " << c.y;
  }
  // Everywhere in a scaled window, whatever pixel is drawn is the one mapped to.
  const std::vector<Pixel> screen = noise_screen(3);
  for (const int scale : {1, 2, 3}) {
    const int width = picture_width * scale + 7, height = picture_height * scale + 5;
    WindowScaling scaling;
    scaling.fit(width, height, false);
    const PixelRect area = scaling.screen_area();
    std::vector<Pixel> window(std::size_t(width) * std::size_t(height), 0);
    scaling.draw(screen.data(), area,
                 reinterpret_cast<std::byte*>(window.data() + area.y0 * width + area.x0),
                 std::ptrdiff_t{width} * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto point = scaling.screen_point(x, y);
        ASSERT_EQ(point.has_value(), area.contains({x, y})) << x << ", " << y;
        if (!point) continue;
        ASSERT_EQ(window[std::size_t(y) * width + x],
                  screen[std::size_t(point->y) * picture_width + point->x])
            << "scale " << scale << " at " << x << ", " << y;
      }
    }
  }
}

// The screen black but for one white column (`across`) or row at `line`.
std::vector<Pixel> white_line(bool across, int line) {
  std::vector<Pixel> screen(std::size_t{picture_width} * picture_height, 0);
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) {
      if ((across ? x : y) == line) screen[std::size_t(y) * picture_width + x] = 0xFFFFFF;
    }
  }
  return screen;
}

// Sharply filled, a window pixel maps to the screen pixel that weighs most in its colour, across
// and down alike: a white column (or row) on black shows at least half white wherever a click
// finds it, and more than half nowhere else.
TEST(SharpScaling, AWindowPixelMapsBackToTheScreenPixelThatWeighsMostInIt) {
  const ScaledArea fill = proportional_fill(1366, 768);
  const SharpScaling scaling(fill);
  for (const bool across : {true, false}) {
    for (const int line : {0, 55, 216, 431}) {
      SCOPED_TRACE((across ? "column " : "row ") + std::to_string(line));
      const std::vector<Pixel> window = sharp(white_line(across, line), fill);
      int found = 0;
      for (std::size_t i = 0; i < window.size(); ++i) {
        const int x = static_cast<int>(i) % fill.width, y = static_cast<int>(i) / fill.width;
        const auto point = scaling.screen_point(fill.x + x, fill.y + y);
        ASSERT_TRUE(point);
        const bool mapped = (across ? point->x : point->y) == line;
        found += mapped ? 1 : 0;
        const unsigned blue = window[i] & 0xFF;
        ASSERT_TRUE(mapped ? blue >= 0x80 : blue <= 0x80) << x << ", " << y << ": " << blue;
      }
      EXPECT_GE(found, 1);
    }
  }
  EXPECT_EQ(scaling.screen_point(fill.x - 1, fill.y), std::nullopt);
  EXPECT_EQ(scaling.screen_point(fill.x + fill.width, fill.y), std::nullopt);
}

TEST(SharpScaling, AtAWholeFactorItIsNearestNeighbourExactly) {
  const std::vector<Pixel> screen = noise_screen(7);
  for (const int scale : {1, 2, 3}) {
    const ScaledArea fill{5, 3, picture_width * scale, picture_height * scale};
    std::vector<Pixel> nearest(std::size_t(fill.width) * std::size_t(fill.height));
    widen_rows(screen.data(), {scale, fill.x, fill.y},
               {fill.x, fill.y, fill.x + fill.width, fill.y + fill.height},
               reinterpret_cast<std::byte*>(nearest.data()), std::ptrdiff_t{fill.width} * 4);
    EXPECT_EQ(sharp(screen, fill), nearest) << "scale " << scale;
  }
}

// One white row (or column) of the screen on black: how much of the window it covers, in
// window rows (or columns), and over how many window rows its edges soften.
struct Footprint {
  double covered = 0;
  int soft = 0;
};
Footprint footprint(const ScaledArea& fill, int line, bool row) {
  std::vector<Pixel> screen(std::size_t{picture_width} * picture_height, 0);
  for (int i = 0; i < (row ? picture_width : picture_height); ++i)
    screen[row ? std::size_t(line) * picture_width + i : std::size_t(i) * picture_width + line] =
        0xFFFFFF;
  const std::vector<Pixel> out = sharp(screen, fill);
  Footprint found;
  const int across = row ? fill.height : fill.width;
  for (int i = 0; i < across; ++i) {
    const Pixel pixel = out[row ? std::size_t(i) * fill.width + fill.width / 2
                                : std::size_t(fill.height / 2) * fill.width + i];
    const Pixel blue = pixel & 0xFF;
    EXPECT_EQ(pixel, blue * 0x010101) << "a grey, not a colour";
    found.covered += blue / 255.0;
    if (blue != 0 && blue != 255) ++found.soft;
  }
  return found;
}

// Every screen pixel's block is as high and as wide as the window's size allows, within a
// quarter of a window pixel, softened over one window pixel at each edge at most: nearest
// neighbour alone would give rows of 1 and 2 pixels at 1.78 times.
TEST(SharpScaling, EveryRowAndColumnCoversItsShareSharply) {
  const ScaledArea sizes[] = {{0, 0, 1137, 768},
                              {0, 0, 1600, 1080},
                              {0, 0, 1024, 691},
                              {0, 0, 641, 433},
                              {0, 0, 1000, 675}};
  for (const auto& fill : sizes) {
    for (const bool row : {true, false}) {
      const double share =
          row ? double(fill.height) / picture_height : double(fill.width) / picture_width;
      for (const int line : {0, 1, 99, 215, 431}) {
        SCOPED_TRACE(std::to_string(fill.width) + " x " + std::to_string(fill.height) +
                     (row ? " row " : " column ") + std::to_string(line));
        const Footprint found = footprint(fill, line, row);
        EXPECT_NEAR(found.covered, share, 0.25);
        EXPECT_LE(found.soft, 2);
      }
    }
  }
}

// Redrawn where the damage reaches, the window is what a whole redraw of the changed screen
// gives; the damage reaches no further than the pixels that mix it.
TEST(SharpScaling, TheDamagedAreaIsAllThatChanges) {
  // clang-format off
  const struct { ScaledArea fill; PixelRect damage; } cases[] = {
      {{114, 0, 1137, 768}, {100, 50, 180, 51}},
      {{114, 0, 1137, 768}, {0, 0, 1, 1}},
      {{114, 0, 1137, 768}, {639, 431, 640, 432}},
      {{0, 38, 1024, 691},  {320, 200, 400, 300}},
      {{0, 0, 1280, 864},   {10, 10, 20, 20}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const int width = c.fill.x * 2 + c.fill.width, height = c.fill.y * 2 + c.fill.height;
    std::vector<Pixel> before = noise_screen(1), after = before;
    const std::vector<Pixel> changed = noise_screen(2);
    for (int y = c.damage.y0; y < c.damage.y1; ++y)
      for (int x = c.damage.x0; x < c.damage.x1; ++x)
        after[std::size_t(y) * picture_width + x] = changed[std::size_t(y) * picture_width + x];
    const SharpScaling scaling(c.fill);
    const auto pitch = std::ptrdiff_t{width} * 4;
    const auto draw = [&](const std::vector<Pixel>& screen, PixelRect area,
                          std::vector<Pixel>& window) {
      scaling.draw(
          screen.data(), area,
          reinterpret_cast<std::byte*>(window.data() + std::size_t(area.y0) * width + area.x0),
          pitch);
    };
    const PixelRect whole{c.fill.x, c.fill.y, c.fill.x + c.fill.width, c.fill.y + c.fill.height};
    std::vector<Pixel> redrawn(std::size_t(width) * height, 0), expected = redrawn;
    draw(before, whole, redrawn);
    const std::vector<Pixel> old = redrawn;
    const PixelRect area = scaling.window_area(c.damage, width, height);
    draw(after, area, redrawn);
    draw(after, whole, expected);
    EXPECT_EQ(redrawn, expected) << "damage at " << c.damage.x0 << ", " << c.damage.y0;
    // Outside the area nothing could change; a pixel just inside each edge did.
    std::size_t outside_changed = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (!(x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1) &&
            expected[std::size_t(y) * width + x] != old[std::size_t(y) * width + x])
          ++outside_changed;
    EXPECT_EQ(outside_changed, 0u);
    EXPECT_NE(expected[std::size_t(area.y0) * width + area.x0],
              old[std::size_t(area.y0) * width + area.x0]);
    EXPECT_NE(expected[std::size_t(area.y1 - 1) * width + area.x1 - 1],
              old[std::size_t(area.y1 - 1) * width + area.x1 - 1]);
  }
}

}  // namespace
}  // namespace kuimaru::console
