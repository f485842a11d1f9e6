#include "console/window_layout.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "console/message.hpp"

namespace kuimaru::console {
namespace {

static_assert(sizeof(Pixel) == 4, "the window's rows are of 32-bit pixels");

// `width` pixels of a screen row at `scale`, from pixel `from` of the scaled row.
void widen_row(const Pixel* screen_row, int from, int width, int scale, Pixel* out) {
  // At scale 1, the size a first picture is timed at, the row is a plain copy.
  if (scale == 1) {
    std::copy_n(screen_row + from, width, out);
    return;
  }
  int screen_x = from / scale;
  Pixel* const end = out + width;
  // A first pixel cut by the area's left edge, then whole runs, then one cut by its right.
  out = std::fill_n(out, std::min<std::ptrdiff_t>(scale - from % scale, end - out),
                    screen_row[screen_x++]);
  for (; end - out >= scale; ++screen_x) {
    const Pixel value = screen_row[screen_x];
    for (int i = 0; i < scale; ++i) *out++ = value;
  }
  if (out < end) std::fill(out, end, screen_row[screen_x]);
}

// For each of `size` window pixels, the screen pixels of `screen_size` it mixes: the screen
// is first widened by `factor`, the smallest whole factor reaching `size`, then sampled at
// each window pixel's centre. All in whole numbers, so that a whole factor is exact.
std::vector<SharpScaling::Tap> sharp_taps(int size, int screen_size) {
  const int factor = std::max(1, (size + screen_size - 1) / screen_size);
  const std::int64_t widened = std::int64_t{screen_size} * factor;
  const std::int64_t twice_size = std::int64_t{size} * 2;
  std::vector<SharpScaling::Tap> taps(static_cast<std::size_t>(std::max(size, 0)));
  for (int i = 0; i < size; ++i) {
    // The centre of pixel i, in widened pixels from the first widened pixel's centre, is
    // ((2i + 1) * widened - size) / (2 size).
    const std::int64_t position = std::max<std::int64_t>(0, (2 * i + 1) * widened - size);
    std::int64_t near = position / twice_size;
    auto weight = static_cast<unsigned>((position % twice_size * 256 + size) / twice_size);
    if (weight == 256) {
      ++near;
      weight = 0;
    }
    const std::int64_t far = std::min(near + 1, widened - 1);
    auto& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<int>(near / factor);
    // A tap of no weight names its first pixel twice, so that damage is not taken to reach it.
    tap.second = weight == 0 ? tap.first : static_cast<int>(far / factor);
    tap.weight = tap.first == tap.second ? 0 : weight;
  }
  return taps;
}

// `a` and `b` mixed, `b` weighing `weight` 256ths; channel by channel, the red and blue ones
// together.
Pixel mix(Pixel a, Pixel b, unsigned weight) {
  if (weight == 0 || a == b) return a;
  const unsigned keep = 256 - weight;
  const Pixel red_blue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8;
  const Pixel green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * weight + 0x8000u) >> 8;
  return (red_blue & 0xFF00FFu) | (green & 0xFF00u);
}

// Window columns [from, to) of a screen row, mixed across.
void mix_row(const Pixel* screen_row, const std::vector<SharpScaling::Tap>& columns, int from,
             int to, Pixel* out) {
  for (int x = from; x < to; ++x) {
    const auto& tap = columns[static_cast<std::size_t>(x)];
    *out++ = mix(screen_row[tap.first], screen_row[tap.second], tap.weight);
  }
}

// The window pixels [first, last) whose taps reach screen pixels [from, to).
std::pair<int, int> taps_reaching(const std::vector<SharpScaling::Tap>& taps, int from, int to) {
  const auto first = std::partition_point(taps.begin(), taps.end(),
                                          [&](const auto& tap) { return tap.second < from; });
  const auto last =
      std::partition_point(first, taps.end(), [&](const auto& tap) { return tap.first < to; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin())};
}

}  // namespace

void copy_screen_area(const Pixel* from, PixelRect area, Pixel* to) {
  const int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, picture_width);
  const int y0 = std::max(area.y0, 0), y1 = std::min(area.y1, picture_height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    const std::ptrdiff_t row = std::ptrdiff_t{y} * picture_width;
    std::copy(from + row + x0, from + row + x1, to + row + x0);
  }
}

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

std::optional<ScreenPoint> screen_point(const Layout& layout, int x, int y) {
  if (x < layout.x || y < layout.y) return std::nullopt;
  const ScreenPoint point{(x - layout.x) / layout.scale, (y - layout.y) / layout.scale};
  if (point.x >= picture_width || point.y >= picture_height) return std::nullopt;
  return point;
}

int centred_start(int start, int length, int size) {
  return std::max(start, start + (length - size) / 2);
}

int framed_fitting_scale(int usable_width, int usable_height, int frame_width, int frame_height) {
  return fitting_scale(usable_width - frame_width, usable_height - frame_height);
}

OpeningScale opening_scale(std::optional<int> asked, int fitting) {
  if (asked && *asked <= fitting) return {*asked, false};
  return {fitting, asked.has_value()};
}

std::string reduced_scale_notice(int asked, int scale) {
  return "kuimaru: " + localized(
                           "the window at scale %s would not fit the screen: it opens at scale %s, "
                           "the largest that fits",
                           {asked, scale});
}

ScaledArea proportional_fill(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  ScaledArea fill{0, 0, width, height};
  if (std::int64_t{width} * picture_height <= std::int64_t{height} * picture_width)
    fill.height = static_cast<int>(std::int64_t{width} * picture_height / picture_width);
  else
    fill.width = static_cast<int>(std::int64_t{height} * picture_width / picture_height);
  fill.x = (width - fill.width) / 2;
  fill.y = (height - fill.height) / 2;
  return fill;
}

SharpScaling::SharpScaling(const ScaledArea& fill)
    : fill_(fill),
      columns_(sharp_taps(fill.width, picture_width)),
      rows_(sharp_taps(fill.height, picture_height)) {}

PixelRect SharpScaling::window_area(PixelRect damage, int width, int height) const {
  if (damage.empty()) return {};
  const auto [x0, x1] = taps_reaching(columns_, damage.x0, damage.x1);
  const auto [y0, y1] = taps_reaching(rows_, damage.y0, damage.y1);
  return {std::max(fill_.x + x0, 0), std::max(fill_.y + y0, 0), std::min(fill_.x + x1, width),
          std::min(fill_.y + y1, height)};
}

std::optional<ScreenPoint> SharpScaling::screen_point(int x, int y) const {
  const std::int64_t across = x - fill_.x, down = y - fill_.y;
  if (across < 0 || down < 0 || across >= fill_.width || down >= fill_.height) return std::nullopt;
  // The centre of window pixel i lies (2i + 1) / 2 window pixels into the fill.
  return ScreenPoint{static_cast<int>((2 * across + 1) * picture_width / (2 * fill_.width)),
                     static_cast<int>((2 * down + 1) * picture_height / (2 * fill_.height))};
}

// Each pair of screen rows is mixed across once per run of window rows that take them alike;
// a window row that takes the same as the one above is a copy of it.
void SharpScaling::draw(const Pixel* screen, PixelRect area, std::byte* target,
                        std::ptrdiff_t pitch) const {
  if (area.empty()) return;
  const int from = area.x0 - fill_.x, to = area.x1 - fill_.x;
  const auto width = static_cast<std::size_t>(to - from);
  upper_.resize(width);
  lower_.resize(width);
  const auto screen_row = [screen](int y) { return screen + std::ptrdiff_t{y} * picture_width; };
  const std::byte* previous = nullptr;
  const Tap* previous_tap = nullptr;
  int upper_row = -1, lower_row = -1;
  for (int y = area.y0; y < area.y1; ++y, target += pitch) {
    const Tap& tap = rows_[static_cast<std::size_t>(y - fill_.y)];
    if (previous_tap && tap.first == previous_tap->first && tap.second == previous_tap->second &&
        tap.weight == previous_tap->weight) {
      std::memcpy(target, previous, width * sizeof(Pixel));
      continue;
    }
    if (upper_row != tap.first) {
      if (lower_row == tap.first) {
        upper_.swap(lower_);
        std::swap(upper_row, lower_row);
      } else {
        mix_row(screen_row(tap.first), columns_, from, to, upper_.data());
        upper_row = tap.first;
      }
    }
    auto* out = reinterpret_cast<Pixel*>(target);
    if (tap.weight == 0) {
      std::copy(upper_.begin(), upper_.end(), out);
    } else {
      if (lower_row != tap.second) {
        mix_row(screen_row(tap.second), columns_, from, to, lower_.data());
        lower_row = tap.second;
      }
      for (std::size_t x = 0; x < width; ++x) out[x] = mix(upper_[x], lower_[x], tap.weight);
    }
    previous = target;
    previous_tap = &tap;
  }
}

bool WindowScaling::fit(int width, int height, bool filling) {
  if (width == width_ && height == height_ && filling == sharp_.has_value()) return false;
  width_ = width;
  height_ = height;
  layout_ = fitting_layout(width, height);
  if (filling)
    sharp_.emplace(proportional_fill(width, height));
  else
    sharp_.reset();
  return true;
}

std::array<PixelRect, 4> WindowScaling::borders() const {
  const PixelRect screen = screen_area();
  return {{{0, 0, width_, screen.y0},
           {0, screen.y1, width_, height_},
           {0, screen.y0, screen.x0, screen.y1},
           {screen.x1, screen.y0, width_, screen.y1}}};
}

PixelRect WindowScaling::window_area(PixelRect damage) const {
  return sharp_ ? sharp_->window_area(damage, width_, height_)
                : console::window_area(layout_, damage, width_, height_);
}

std::optional<ScreenPoint> WindowScaling::screen_point(int x, int y) const {
  return sharp_ ? sharp_->screen_point(x, y) : console::screen_point(layout_, x, y);
}

void WindowScaling::draw(const Pixel* screen, PixelRect area, std::byte* target,
                         std::ptrdiff_t pitch) const {
  if (sharp_)
    sharp_->draw(screen, area, target, pitch);
  else
    widen_rows(screen, layout_, area, target, pitch);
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
