#include "console/picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace kuimaru::console {

namespace {

// Whole pixel positions are kept in long double: it holds every rounded float exactly, and
// the ellipse's tests stay exact in it for radii up to 2^15.
using Whole = long double;

// Nearest pixel, halves up.
Whole to_pixel(Real v) {
  return std::floor(static_cast<Whole>(v) + 0.5L);
}

template <typename... Reals>
bool all_finite(Reals... values) {
  return (std::isfinite(values) && ...);
}

int clamped(Whole v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

// The pixels from (x0, y0) to (x1, y1), both included, that lie in the picture.
PixelRect visible_rect(Whole x0, Whole y0, Whole x1, Whole y1) {
  return {clamped(std::min(x0, x1), 0, picture_width), clamped(std::min(y0, y1), 0, picture_height),
          clamped(std::max(x0, x1) + 1, 0, picture_width),
          clamped(std::max(y0, y1) + 1, 0, picture_height)};
}

// The two corners of a box, rounded and ordered.
struct Corners {
  Whole left, top, right, bottom;
};

std::optional<Corners> corners(Real x1, Real y1, Real x2, Real y2) {
  if (!all_finite(x1, y1, x2, y2)) return std::nullopt;
  const Whole px1 = to_pixel(x1), px2 = to_pixel(x2), py1 = to_pixel(y1), py2 = to_pixel(y2);
  return Corners{std::min(px1, px2), std::min(py1, py2), std::max(px1, px2), std::max(py1, py2)};
}

// ---- Lines ----

// Whether a sum of whole numbers, each held exactly, is >= 0, whatever their sizes. The sum is
// gathered as an expansion: each addition keeps its rounding error as a part of its own, the
// parts never overlap, and the largest of them gives the sign.
template <std::size_t count>
bool not_negative(const std::array<Whole, count>& terms) {
  std::array<Whole, count> parts{};
  for (std::size_t n = 0; n < count; ++n) {
    Whole carry = terms[n];
    for (std::size_t i = 0; i < n; ++i) {
      const Whole sum = carry + parts[i];
      const Whole from_part = sum - carry;
      parts[i] = (carry - (sum - from_part)) + (parts[i] - from_part);
      carry = sum;
    }
    parts[n] = carry;
  }
  const auto largest = std::find_if(parts.rbegin(), parts.rend(), [](Whole p) { return p != 0; });
  return largest == parts.rend() || *largest > 0;
}

// Ends within this bound keep the line's test, summed as it stands, below 2^63 and exact.
constexpr Whole plain_line_bound = 0x1p30L;

// ---- Ellipses ----

// The ellipse ry^2 x^2 + rx^2 y^2 = rx^2 ry^2 about its centre, in whole pixels.
struct EllipseShape {
  Whole cx, cy, rx, ry;
};

std::optional<EllipseShape> ellipse_shape(Real x, Real y, Real r, Real aspect) {
  // The vertical radius is the single-precision product, as every working value is.
  const Real vertical = r * aspect;
  if (!all_finite(x, y, r, vertical)) return std::nullopt;
  return EllipseShape{to_pixel(x), to_pixel(y), to_pixel(std::fabs(r)),
                      to_pixel(std::fabs(vertical))};
}

// The least n in [0, cap] with weight (2n + odd)^2 >= bound, or cap when none has it. The
// square root finds n to within one and the test itself settles it, so the answer costs the
// same for any radius.
Whole least_reaching(Whole weight, Whole bound, Whole odd, Whole cap) {
  const auto holds = [&](Whole n) { return weight * (2 * n + odd) * (2 * n + odd) >= bound; };
  const Whole root = weight > 0  ? std::sqrt(std::max(bound / weight, 0.0L))
                     : bound > 0 ? HUGE_VALL
                                 : 0;
  const Whole n = std::clamp(std::ceil((root - odd) / 2), 0.0L, cap);
  if (n > 0 && holds(n - 1)) return n - 1;
  return n < cap && !holds(n) ? n + 1 : n;
}

// Midpoint ellipse: each column of a quadrant takes the pixel whose outer midpoint lies outside
// the ellipse, and so does each row. The columns alone leave gaps where the outline is steep,
// the rows where it is flat; together they close it, 8-connected. The tests take doubled
// offsets, so that a midpoint half a pixel off stays a whole number; in long double they are
// exact for radii up to 2^15.
Whole column_offset_y(const EllipseShape& e, Whole x) {
  // rx^2 (2y + 1)^2 >= 4 ry^2 (rx^2 - x^2): the midpoint below lies on or outside.
  return least_reaching(e.rx * e.rx, 4 * e.ry * e.ry * (e.rx * e.rx - x * x), 1, e.ry);
}

Whole row_offset_x(const EllipseShape& e, Whole y) {
  // ry^2 (2x + 1)^2 > 4 rx^2 (ry^2 - y^2): the midpoint beside lies outside.
  return least_reaching(e.ry * e.ry, 4 * e.rx * e.rx * (e.ry * e.ry - y * y) + 1, 1, e.rx);
}

// The outline's farthest pixel from the centre in row y: its row pixel, or the last column
// whose pixel lies in this row or above it.
Whole row_reach(const EllipseShape& e, Whole y) {
  // ry^2 (2x)^2 >= rx^2 (4 ry^2 - (2y - 1)^2): the first column whose midpoint above lies on
  // or outside.
  const Whole last_column =
      least_reaching(e.ry * e.ry, e.rx * e.rx * (4 * e.ry * e.ry - (2 * y - 1) * (2 * y - 1)), 0,
                     e.rx + 1) -
      1;
  return std::max(row_offset_x(e, y), last_column);
}

// The fill's marks of a pixel.
constexpr std::uint8_t fill_open = 0, fill_closed = 1;

// The first of [from, to) holding `mark`, or `to`.
const std::uint8_t* first_of(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t mark) {
  const void* found = std::memchr(from, mark, static_cast<std::size_t>(to - from));
  return found ? static_cast<const std::uint8_t*>(found) : to;
}

// The picture's columns or rows from lo to hi, both included; empty when none is in it.
std::pair<int, int> visible_span(Whole lo, Whole hi, int size) {
  return {clamped(lo, 0, size), clamped(hi, -1, size - 1)};
}

}  // namespace

Picture::Picture() : pixels_(picture_width * picture_height, pack(white)) {}

void Picture::plot(Whole x, Whole y, Pixel value) {
  if (x < 0 || x >= picture_width || y < 0 || y >= picture_height) return;
  pixels_[index(static_cast<int>(x), static_cast<int>(y))] = value;
}

void Picture::row_run(Whole y, Whole x0, Whole x1, Pixel value) {
  const auto [first, last] = visible_span(x0, x1, picture_width);
  if (y < 0 || y >= picture_height || first > last) return;
  const auto row = pixels_.begin() + index(0, static_cast<int>(y));
  std::fill(row + first, row + last + 1, value);
}

void Picture::column_run(Whole x, Whole y0, Whole y1, Pixel value) {
  const auto [first, last] = visible_span(y0, y1, picture_height);
  if (x < 0 || x >= picture_width) return;
  for (int y = first; y <= last; ++y) pixels_[index(static_cast<int>(x), y)] = value;
}

// The pixels nearest the line, one per step along its longer axis, halves rounded towards the
// larger coordinate. Only the visible steps are taken, and each is decided exactly, however far
// off the ends lie: every end is a whole number of at most 25 significant bits, so each product
// below is exact in long double and only their sum needs care.
void Picture::segment(const LineAxes& l, Pixel value) {
  const int major_size = l.steep ? picture_height : picture_width;
  const int minor_size = l.steep ? picture_width : picture_height;
  const auto [first, last] = visible_span(l.a1, l.a2, major_size);
  // Whether the line's pixel at step a lies at b or beyond: the line there, plus a half, reaches
  // b, which is 2 (a2 - a1) (b1 + (a - a1) (b2 - b1) / (a2 - a1) + 1/2 - b) >= 0 multiplied out.
  const Whole base = 2 * l.a2 * l.b1 - 2 * l.a1 * l.b2 + (l.a2 - l.a1);
  const Whole rise = 2 * (l.b2 - l.b1), run = 2 * (l.a2 - l.a1);
  const bool plain = std::max({std::fabs(l.a1), std::fabs(l.b1), std::fabs(l.a2),
                               std::fabs(l.b2)}) <= plain_line_bound;
  const auto reaches = [&](Whole a, Whole b) {
    if (l.a1 == l.a2) return b <= l.b1;  // a single pixel
    if (plain) return base + a * rise - b * run >= 0;
    return not_negative<6>({2 * l.a2 * l.b1, -2 * l.a1 * l.b2, 2 * a * l.b2, -2 * a * l.b1,
                            l.a2 * (1 - 2 * b), -l.a1 * (1 - 2 * b)});
  };
  // The pixel moves by at most one a step; the walk starts from an estimate and keeps b within
  // one of the picture, so each step costs a few tests.
  const Whole slope = l.a2 > l.a1 ? (l.b2 - l.b1) / (l.a2 - l.a1) : 0;
  int b = clamped(std::floor(l.b1 + (first - l.a1) * slope + 0.5L), -1, minor_size);
  for (int a = first; a <= last; ++a) {
    while (b < minor_size && reaches(a, b + 1)) ++b;
    while (b >= 0 && !reaches(a, b)) --b;
    if (b >= 0 && b < minor_size) pixels_[l.steep ? index(b, a) : index(a, b)] = value;
  }
}

void Picture::clear(Rgb colour) {
  std::fill(pixels_.begin(), pixels_.end(), pack(colour));
  damage_ = {0, 0, picture_width, picture_height};
}

void Picture::line(Real x1, Real y1, Real x2, Real y2, Rgb colour) {
  if (!all_finite(x1, y1, x2, y2)) return;
  const Whole px1 = to_pixel(x1), py1 = to_pixel(y1), px2 = to_pixel(x2), py2 = to_pixel(y2);
  // |y2 - y1| > |x2 - x1|, compared exactly.
  const Whole sx = px2 >= px1 ? 1 : -1, sy = py2 >= py1 ? 1 : -1;
  const bool steep = !not_negative<4>({sx * px2, -sx * px1, -sy * py2, sy * py1});
  LineAxes axes = steep ? LineAxes{py1, px1, py2, px2, true} : LineAxes{px1, py1, px2, py2, false};
  if (axes.a1 > axes.a2) axes = {axes.a2, axes.b2, axes.a1, axes.b1, steep};
  segment(axes, pack(colour));
  damage_.include(visible_rect(px1, py1, px2, py2));
}

void Picture::box(Real x1, Real y1, Real x2, Real y2, Rgb colour) {
  const auto c = corners(x1, y1, x2, y2);
  if (!c) return;
  const Pixel value = pack(colour);
  row_run(c->top, c->left, c->right, value);
  row_run(c->bottom, c->left, c->right, value);
  column_run(c->left, c->top, c->bottom, value);
  column_run(c->right, c->top, c->bottom, value);
  damage_.include(visible_rect(c->left, c->top, c->right, c->bottom));
}

void Picture::filled_box(Real x1, Real y1, Real x2, Real y2, Rgb colour) {
  const auto c = corners(x1, y1, x2, y2);
  if (!c) return;
  const Pixel value = pack(colour);
  const auto [first, last] = visible_span(c->top, c->bottom, picture_height);
  for (int y = first; y <= last; ++y) row_run(y, c->left, c->right, value);
  damage_.include(visible_rect(c->left, c->top, c->right, c->bottom));
}

void Picture::ellipse(Real x, Real y, Real r, Real aspect, Rgb colour) {
  const auto e = ellipse_shape(x, y, r, aspect);
  if (!e) return;
  const Pixel value = pack(colour);
  const auto [first_column, last_column] =
      visible_span(e->cx - e->rx, e->cx + e->rx, picture_width);
  for (int px = first_column; px <= last_column; ++px) {
    const Whole dy = column_offset_y(*e, std::fabs(px - e->cx));
    plot(px, e->cy - dy, value);
    plot(px, e->cy + dy, value);
  }
  const auto [first_row, last_row] = visible_span(e->cy - e->ry, e->cy + e->ry, picture_height);
  for (int py = first_row; py <= last_row; ++py) {
    const Whole dx = row_offset_x(*e, std::fabs(py - e->cy));
    plot(e->cx - dx, py, value);
    plot(e->cx + dx, py, value);
  }
  damage_.include(visible_rect(e->cx - e->rx, e->cy - e->ry, e->cx + e->rx, e->cy + e->ry));
}

void Picture::disc(Real x, Real y, Real r, Real aspect, Rgb colour) {
  const auto e = ellipse_shape(x, y, r, aspect);
  if (!e) return;
  const Pixel value = pack(colour);
  const auto [first_row, last_row] = visible_span(e->cy - e->ry, e->cy + e->ry, picture_height);
  for (int py = first_row; py <= last_row; ++py) {
    const Whole reach = row_reach(*e, std::fabs(py - e->cy));
    row_run(py, e->cx - reach, e->cx + reach, value);
  }
  damage_.include(visible_rect(e->cx - e->rx, e->cy - e->ry, e->cx + e->rx, e->cy + e->ry));
}

// The fill's marks of a row: whether each pixel is closed to it (the border colour, or painted
// by the fill already). A row is marked from its pixels when the fill first reaches it.
std::uint8_t* Picture::fill_marks(int y, Pixel border) {
  std::uint8_t* marks = fill_closed_.data() + index(0, y);
  if (!fill_row_marked_[y]) {
    const Pixel* row = pixels_.data() + index(0, y);
    for (int x = 0; x < picture_width; ++x) marks[x] = row[x] == border ? fill_closed : fill_open;
    fill_row_marked_[y] = 1;
  }
  return marks;
}

// One seed for every run of open pixels of row y that lies in [left, end).
void Picture::seed_open_runs(int y, int left, int end, Pixel border) {
  if (y < 0 || y >= picture_height) return;
  const std::uint8_t* marks = fill_marks(y, border);
  const std::uint8_t* const stop_at = marks + end;
  for (const std::uint8_t* p = marks + left; (p = first_of(p, stop_at, fill_open)) != stop_at;
       p = first_of(p, stop_at, fill_closed)) {
    fill_stack_.push_back({static_cast<int>(p - marks), y});
  }
}

// Four-neighbour scanline fill with an explicit stack: each seed grows into the widest run of
// open pixels in its row, and the rows above and below get one seed per open run beside it.
// Pixels count as visited by the fill's own marks, not by colour: the fill may paint in a colour
// the region already shows, or in the border colour itself.
void Picture::fill(Real x, Real y, Rgb colour, Rgb border) {
  if (!all_finite(x, y)) return;
  const Whole sx = to_pixel(x), sy = to_pixel(y);
  if (sx < 0 || sx >= picture_width || sy < 0 || sy >= picture_height) return;
  const Pixel paint = pack(colour), stop = pack(border);
  if (pixels_[index(static_cast<int>(sx), static_cast<int>(sy))] == stop) return;

  fill_closed_.resize(pixels_.size());
  fill_row_marked_.assign(picture_height, 0);
  fill_stack_.assign(1, {static_cast<int>(sx), static_cast<int>(sy)});
  PixelRect painted;
  while (!fill_stack_.empty()) {
    const FillSeed seed = fill_stack_.back();
    fill_stack_.pop_back();
    std::uint8_t* row = fill_marks(seed.y, stop);
    if (row[seed.x] == fill_closed) continue;
    int left = seed.x;
    while (left > 0 && row[left - 1] == fill_open) --left;
    const int end =
        static_cast<int>(first_of(row + seed.x, row + picture_width, fill_closed) - row);
    std::memset(row + left, fill_closed, static_cast<std::size_t>(end - left));
    std::fill_n(pixels_.begin() + index(left, seed.y), end - left, paint);
    painted.include({left, seed.y, end, seed.y + 1});
    seed_open_runs(seed.y - 1, left, end, stop);
    seed_open_runs(seed.y + 1, left, end, stop);
  }
  damage_.include(painted);
}

PixelRect Picture::take_damage() {
  return std::exchange(damage_, {});
}

}  // namespace kuimaru::console
