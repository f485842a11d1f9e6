#pragma once

// How the screen lies in a window of any size, on every platform: scaled by a whole factor,
// centred, black around; and the widening of the screen's pixels into the window's.

#include <cstddef>

#include "console/pixel_rect.hpp"
#include "console/screen.hpp"

namespace kuimaru::console {

// The largest whole factor, at least 1, at which the screen fits `width` x `height` pixels.
int fitting_scale(int width, int height);

// Where the screen lies in the window's drawable pixels.
struct Layout {
  int scale = 1;
  int x = 0, y = 0;  // the scaled screen's top left corner; negative when it overhangs

  friend constexpr bool operator==(const Layout&, const Layout&) = default;
};

// The screen at `scale`, centred in a `width` x `height` window.
Layout centred_layout(int width, int height, int scale);

// The screen at the largest scale that fits, centred.
Layout fitting_layout(int width, int height);

// Whether a window surface of `width` x `height` 32-bit pixels can be made at all: window
// systems and SDL count its bytes in an int.
bool surface_size_countable(int width, int height);

// The window pixels that `damage` of the screen covers, cut to the `width` x `height` window.
PixelRect window_area(const Layout& layout, PixelRect damage, int width, int height);

// Fills `area` of the window (inside the scaled screen) from `screen`, 640 x 432 row-major,
// nearest neighbour: `target` is the area's top left pixel, rows `pitch` bytes apart.
void widen_rows(const Pixel* screen, const Layout& layout, PixelRect area, std::byte* target,
                std::ptrdiff_t pitch);

}  // namespace kuimaru::console
