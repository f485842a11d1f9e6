// Where the screen lies in a window of any size, and its widening into the window's pixels.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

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

}  // namespace
}  // namespace kuimaru::console
