#pragma once

// How the screen lies in a window of any size, on every platform: scaled by a whole factor,
// centred, black around; and the widening of the screen's pixels into the window's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/operation.hpp"
#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"

namespace kuimaru::console {

// Copies `area` of one 640 x 432 row-major screen into another.
void copy_screen_area(const Pixel* from, PixelRect area, Pixel* to);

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

// The screen pixel that window pixel (x, y) shows; nothing outside the scaled screen.
std::optional<ScreenPoint> screen_point(const Layout& layout, int x, int y);

// Fills `area` of the window (inside the scaled screen) from `screen`, 640 x 432 row-major,
// nearest neighbour: `target` is the area's top left pixel, rows `pitch` bytes apart.
void widen_rows(const Pixel* screen, const Layout& layout, PixelRect area, std::byte* target,
                std::ptrdiff_t pitch);

// Where a window `size` long starts when it is centred on `length` from `start`: never before
// `start`, so that its top left corner stays on the area when it does not fit.
int centred_start(int start, int length, int size);

// The largest whole factor whose window, `frame_width` x `frame_height` of frame around the
// screen, fits `usable_width` x `usable_height`: at least 1.
int framed_fitting_scale(int usable_width, int usable_height, int frame_width, int frame_height);

// The scale a window opens at, given the largest that fits the usable part of its display
// (`fitting`): the one asked for, unless that does not fit, then `fitting`; with none asked
// for, `fitting`. A window larger than the display would hide the key bar off its edge.
struct OpeningScale {
  int scale = 1;
  bool reduced = false;  // the scale asked for did not fit

  friend constexpr bool operator==(const OpeningScale&, const OpeningScale&) = default;
};
OpeningScale opening_scale(std::optional<int> asked, int fitting);

// The line that tells the user that the scale asked for was reduced to `scale`.
std::string reduced_scale_notice(int asked, int scale);

// The largest size of the same proportions as the screen that fits `width` x `height`,
// centred there.
struct ScaledArea {
  int x = 0, y = 0, width = 0, height = 0;

  friend constexpr bool operator==(const ScaledArea&, const ScaledArea&) = default;
};
ScaledArea proportional_fill(int width, int height);

// The screen scaled sharply to a size of its own: each pixel widened by the whole factor
// that reaches at least that size, nearest neighbour, and that image resampled bilinearly to
// the size. The edges between pixels soften over one window pixel at most, and every screen
// pixel's block is as wide and as high as its neighbours' within one pixel; at a whole
// factor it is nearest neighbour exactly.
class SharpScaling {
 public:
  explicit SharpScaling(const ScaledArea& fill);

  const ScaledArea& fill() const { return fill_; }

  // The window pixels whose colours `damage` of the screen takes part in, cut to the
  // `width` x `height` window.
  PixelRect window_area(PixelRect damage, int width, int height) const;

  // Fills `area` of the window, inside the fill, from `screen`, 640 x 432 row-major; `target`
  // is the area's top left pixel, rows `pitch` bytes apart.
  void draw(const Pixel* screen, PixelRect area, std::byte* target, std::ptrdiff_t pitch) const;

  // The screen pixel whose block holds window pixel (x, y)'s centre; nothing outside the fill.
  std::optional<ScreenPoint> screen_point(int x, int y) const;

  // The two screen pixels a window pixel of a row or column mixes, and the second's weight
  // in 256ths.
  struct Tap {
    int first = 0, second = 0;
    unsigned weight = 0;
  };

 private:
  ScaledArea fill_;
  std::vector<Tap> columns_, rows_;
  mutable std::vector<Pixel> upper_, lower_;  // the two screen rows a window row mixes, widened
};

// How each backend draws the screen into its window at the window's present size: by the
// largest whole factor, centred, or, filling the window, sharply at the largest size of the
// screen's proportions. Black lies around the screen either way.
class WindowScaling {
 public:
  // Takes the window's size and way; rebuilt only when either changed, and says whether.
  bool fit(int width, int height, bool filling);

  // The window pixels the scaled screen covers, cut to the window.
  PixelRect screen_area() const { return window_area({0, 0, picture_width, picture_height}); }
  // The black parts of the window around screen_area(): above, below, left, right; any of
  // them may be empty.
  std::array<PixelRect, 4> borders() const;
  // The window pixels that `damage` of the screen reaches, cut to the window.
  PixelRect window_area(PixelRect damage) const;
  // Fills `area` (inside screen_area()) from `screen`; `target` is its top left pixel.
  void draw(const Pixel* screen, PixelRect area, std::byte* target, std::ptrdiff_t pitch) const;
  // The screen pixel shown at window pixel (x, y), the scaling undone; nothing on the black
  // around the screen.
  std::optional<ScreenPoint> screen_point(int x, int y) const;

 private:
  int width_ = -1, height_ = -1;
  Layout layout_;
  std::optional<SharpScaling> sharp_;  // while filling
};

}  // namespace kuimaru::console
