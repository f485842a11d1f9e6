// The window's own icon, as the window manager reads it from _NET_WM_ICON.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.hpp"
#include "console/window.hpp"
#include "tests/support/x_display.hpp"
#include "tools/icon.hpp"

namespace kuimaru::console {
namespace {

// Opens the real window in the test's own process, reads its icon back from the X server and
// compares it pixel for pixel with a fresh drawing of the same size.
constexpr const char* caption = "杭丸体験版";
// The one size the window gives: what desktops halve to their task bars and title bars.
constexpr int icon_size = 64;

class WindowIcon : public testing::XDisplayTest {};

TEST_F(WindowIcon, IsTheMascotAsDrawnAtItsSizeOnATransparentSquare) {
  const auto window = open_window({1});
  ASSERT_TRUE(window.backend) << window.error;
  const std::string id = testing::window_of(::getpid(), caption);
  ASSERT_FALSE(id.empty());
  const auto icons = testing::window_icons(id);
  ASSERT_EQ(icons.size(), 1u) << "_NET_WM_ICON holds no image, or more than the one set";
  const testing::IconImage& icon = icons[0];
  ASSERT_EQ(icon.width, icon_size);
  ASSERT_EQ(icon.height, icon_size);
  ASSERT_EQ(icon.pixels.size(), std::size_t(icon_size) * icon_size);
  // Pixels lie row by row from index 0: at(63, 0) reads index 63, at(0, 63) reads 63 * 64 = 4032.
  const auto at = [&](int x, int y) { return icon.pixels[std::size_t(y) * icon_size + x]; };
  // The comparison below would also pass if drawing and icon were both opaque here, so the corners
  // are checked on their own.
  for (const auto& [x, y] :
       {std::pair{0, 0}, {icon_size - 1, 0}, {0, icon_size - 1}, {icon_size - 1, icon_size - 1}})
    EXPECT_EQ(opacity(at(x, y)), 0) << x << "," << y;

  const Image drawn = tools::draw_icon(icon_size);
  // This form of std::mismatch takes no end for the second range, so the pixel count must be
  // asserted first.
  const auto first = std::mismatch(drawn.pixels.begin(), drawn.pixels.end(), icon.pixels.begin());
  // The message is built only on failure, when both iterators point at a pixel; index 130 means x
  // 2, y 2.
  EXPECT_TRUE(first.first == drawn.pixels.end())
      << "the icon differs from the drawing first at pixel " << first.first - drawn.pixels.begin()
      << ": " << std::hex << *first.second << " for " << *first.first;
}

}  // namespace
}  // namespace kuimaru::console
