#pragma once

#include <algorithm>

namespace kuimaru::console {

// A pixel of the screen: x 0 to 639, y 0 to 431.
struct ScreenPoint {
  int x = 0, y = 0;
  friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A rectangle of whole pixels, x0 <= x < x1 and y0 <= y < y1; used for the damage that the
// window has still to show.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  constexpr bool empty() const { return x0 >= x1 || y0 >= y1; }
  constexpr bool contains(ScreenPoint p) const {
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
  }
  constexpr bool overlaps(const PixelRect& other) const {
    return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
  }
  constexpr void include(const PixelRect& other) {
    if (other.empty()) return;
    if (empty()) {
      *this = other;
      return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
  }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace kuimaru::console
