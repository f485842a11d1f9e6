#include "console/window_layout.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace kuimaru::console {
namespace {

static_assert(sizeof(Pixel) == 4, "the window's rows are of 32-bit pixels");

// `width` pixels of a screen row at `scale`, from pixel `from` of the scaled row.
void widen_row(const Pixel* screen_row, int from, int width, int scale, Pixel* out) {
  int screen_x = from / scale;
  int run = scale - from % scale;
  for (Pixel* end = out + width; out < end; run = scale) {
    out = std::fill_n(out, std::min<std::ptrdiff_t>(run, end - out), screen_row[screen_x++]);
  }
}

}  // namespace

int fitting_scale(int width, int height) {
  return std::max(1, std::min(width / picture_width, height / picture_height));
}

Layout centred_layout(int width, int height, int scale) {
  return {scale, (width - picture_width * scale) / 2, (height - picture_height * scale) / 2};
}

Layout fitting_layout(int width, int height) {
  return centred_layout(width, height, fitting_scale(width, height));
}

bool surface_size_countable(int width, int height) {
  return width >= 0 && height >= 0 &&
         std::int64_t{width} * height * std::int64_t{sizeof(Pixel)} <= INT_MAX;
}

PixelRect window_area(const Layout& layout, PixelRect damage, int width, int height) {
  const int s = layout.scale;
  return {std::max(layout.x + damage.x0 * s, 0), std::max(layout.y + damage.y0 * s, 0),
          std::min(layout.x + damage.x1 * s, width), std::min(layout.y + damage.y1 * s, height)};
}

// Each screen row is widened once, into the first window row it covers, and copied from
// there into the others.
void widen_rows(const Pixel* screen, const Layout& layout, PixelRect area, std::byte* target,
                std::ptrdiff_t pitch) {
  if (area.empty()) return;
  const int width = area.x1 - area.x0;
  const auto row_bytes = static_cast<std::size_t>(width) * sizeof(Pixel);
  const std::byte* widened = nullptr;
  int widened_row = -1;
  for (int y = area.y0; y < area.y1; ++y, target += pitch) {
    const int screen_y = (y - layout.y) / layout.scale;
    if (screen_y == widened_row) {
      std::memcpy(target, widened, row_bytes);
      continue;
    }
    const Pixel* screen_row = screen + std::ptrdiff_t{screen_y} * picture_width;
    widen_row(screen_row, area.x0 - layout.x, width, layout.scale,
              reinterpret_cast<Pixel*>(target));
    widened = target;
    widened_row = screen_y;
  }
}

}  // namespace kuimaru::console
