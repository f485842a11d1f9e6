#include "console/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace kuimaru::console {

namespace {

// Whole pixel positions are kept in double: it holds every rounded float exactly, and the
// ellipse's tests stay exact in it for radii up to 4096.
using Whole = double;

// Nearest pixel, halves up.
Whole to_pixel(Real v) {
  return std::floor(static_cast<Whole>(v) + 0.5);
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

// End points within this bound keep every product of the line's stepping inside 64 bits, and
// the line exact. A line reaching beyond it is first cut to it, its cut ends rounded to whole
// pixels: near the picture it then lies within half a pixel of where it was.
constexpr Whole line_bound = 0x1p29;

std::int64_t floor_div(std::int64_t numerator, std::int64_t denominator) {  // denominator > 0
  std::int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return quotient;
}

struct WholeLine {
  Whole x1, y1, x2, y2;
};

// Cuts the line to the square of the bound; nothing when it misses the square. Along its
// longer axis a, the other coordinate is b = b0 + a * slope, b0 its value at a = 0: the ends
// of the part within the square are worked out from there, so that a line from far off that
// passes near the picture is placed there to within the rounding of b0 and the slope.
std::optional<WholeLine> within_bound(const WholeLine& l) {
  const bool steep = std::fabs(l.y2 - l.y1) > std::fabs(l.x2 - l.x1);
  Whole a1 = steep ? l.y1 : l.x1, b1 = steep ? l.x1 : l.y1;
  Whole a2 = steep ? l.y2 : l.x2, b2 = steep ? l.x2 : l.y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  if (a1 == a2) return std::nullopt;  // a point beyond the bound
  const Whole slope = (b2 - b1) / (a2 - a1);
  const Whole b0 = b1 - a1 * slope;
  Whole first = std::max(a1, -line_bound), last = std::min(a2, line_bound);
  if (slope != 0) {
    const Whole low = (-line_bound - b0) / slope, high = (line_bound - b0) / slope;
    first = std::max(first, std::ceil(std::min(low, high)));
    last = std::min(last, std::floor(std::max(low, high)));
  } else if (std::fabs(b0) > line_bound) {
    return std::nullopt;
  }
  if (first > last) return std::nullopt;
  const auto b_at = [&](Whole a) {
    return std::clamp(std::floor(b0 + a * slope + 0.5), -line_bound, line_bound);
  };
  const Whole bf = b_at(first), bl = b_at(last);
  return steep ? WholeLine{bf, first, bl, last} : WholeLine{first, bf, last, bl};
}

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
  const Whole root = weight > 0  ? std::sqrt(std::max(bound / weight, 0.0))
                     : bound > 0 ? HUGE_VAL
                                 : 0;
  const Whole n = std::clamp(std::ceil((root - odd) / 2), 0.0, cap);
  if (n > 0 && holds(n - 1)) return n - 1;
  return n < cap && !holds(n) ? n + 1 : n;
}

// Midpoint ellipse: each column of a quadrant takes the pixel whose outer midpoint lies outside
// the ellipse, and so does each row. The columns alone leave gaps where the outline is steep,
// the rows where it is flat; together they close it, 8-connected. The tests take doubled
// offsets, so that a midpoint half a pixel off stays a whole number; in double they are exact
// for radii up to 4096, and for larger ones within its rounding.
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

Picture::Picture() : pixels_(picture_width * picture_height) {
  unpainted_rows_.set();
}

Picture::Picture(const Picture& other) : Picture() {
  *this = other;
}

Picture& Picture::operator=(const Picture& other) {
  pixels_ = std::vector<Pixel, Unwritten<Pixel>>(other.data(), other.data() + other.pixels_.size());
  unpainted_rows_.reset();
  cleared_ = other.cleared_;
  damage_ = other.damage_;
  return *this;
}

void Picture::paint_row(int y) const {
  const auto first = pixels_.begin() + index(0, y);
  std::fill(first, first + picture_width, cleared_);
  unpainted_rows_.reset(static_cast<std::size_t>(y));
}

const Pixel* Picture::data() const {
  if (unpainted_rows_.any()) {
    for (int y = 0; y < picture_height; ++y) row(y);
  }
  return pixels_.data();
}

void Picture::plot(Whole x, Whole y, Pixel value) {
  if (x < 0 || x >= picture_width || y < 0 || y >= picture_height) return;
  row(static_cast<int>(y))[static_cast<int>(x)] = value;
}

void Picture::row_run(Whole y, Whole x0, Whole x1, Pixel value) {
  const auto [first, last] = visible_span(x0, x1, picture_width);
  if (y < 0 || y >= picture_height || first > last) return;
  Pixel* const pixels = row(static_cast<int>(y));
  std::fill(pixels + first, pixels + last + 1, value);
}

void Picture::column_run(Whole x, Whole y0, Whole y1, Pixel value) {
  const auto [first, last] = visible_span(y0, y1, picture_height);
  if (x < 0 || x >= picture_width) return;
  for (int y = first; y <= last; ++y) row(y)[static_cast<int>(x)] = value;
}

// The pixels nearest the line, one per step along its longer axis, halves rounded towards the
// larger coordinate; the end with the smaller coordinate on that axis is always the origin, so
// that both directions give the same pixels. Only the visible steps are taken.
void Picture::segment(WholePoint from, WholePoint to, Pixel value) {
  const bool steep = std::abs(to.y - from.y) > std::abs(to.x - from.x);
  const auto major = [&](WholePoint p) { return steep ? p.y : p.x; };
  const auto minor = [&](WholePoint p) { return steep ? p.x : p.y; };
  if (major(from) > major(to)) std::swap(from, to);
  const std::int64_t a1 = major(from), b1 = minor(from);
  const std::int64_t da = major(to) - a1, db = minor(to) - b1;
  const int major_size = steep ? picture_height : picture_width;
  const int minor_size = steep ? picture_width : picture_height;
  const auto [first, last] = visible_span(a1, major(to), major_size);
  if (first > last) return;

  // Minor offset at step a: floor((2 (a - a1) db + da) / (2 da)), kept as quotient and remainder.
  const std::int64_t denominator = std::max<std::int64_t>(2 * da, 1);
  const std::int64_t numerator = 2 * (first - a1) * db + da;
  std::int64_t offset = floor_div(numerator, denominator);
  std::int64_t remainder = numerator - offset * denominator;
  for (int a = first; a <= last; ++a) {
    const std::int64_t b = b1 + offset;
    if (b >= 0 && b < minor_size) {
      const int bi = static_cast<int>(b);
      if (steep) {
        row(a)[bi] = value;
      } else {
        row(bi)[a] = value;
      }
    }
    remainder += 2 * db;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++offset;
    } else if (remainder < 0) {
      remainder += denominator;
      --offset;
    }
  }
}

void Picture::clear(Rgb colour) {
  cleared_ = pack(colour);
  unpainted_rows_.set();
  damage_ = {0, 0, picture_width, picture_height};
}

void Picture::line(Real x1, Real y1, Real x2, Real y2, Rgb colour) {
  if (!all_finite(x1, y1, x2, y2)) return;
  WholeLine ends{to_pixel(x1), to_pixel(y1), to_pixel(x2), to_pixel(y2)};
  if (std::max({std::fabs(ends.x1), std::fabs(ends.y1), std::fabs(ends.x2), std::fabs(ends.y2)}) >
      line_bound) {
    const auto cut = within_bound(ends);
    if (!cut) return;
    ends = *cut;
  }
  // Most of the program's lines run along a row or a column: the same pixels as a step along
  // the segment gives, without its stepping.
  if (ends.y1 == ends.y2) {
    row_run(ends.y1, std::min(ends.x1, ends.x2), std::max(ends.x1, ends.x2), pack(colour));
  } else if (ends.x1 == ends.x2) {
    column_run(ends.x1, std::min(ends.y1, ends.y2), std::max(ends.y1, ends.y2), pack(colour));
  } else {
    const auto whole = [](Whole v) { return static_cast<std::int64_t>(v); };
    segment({whole(ends.x1), whole(ends.y1)}, {whole(ends.x2), whole(ends.y2)}, pack(colour));
  }
  damage_.include(visible_rect(ends.x1, ends.y1, ends.x2, ends.y2));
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
    const Pixel* pixels = row(y);
    for (int x = 0; x < picture_width; ++x)
      marks[x] = pixels[x] == border ? fill_closed : fill_open;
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
  if (row(static_cast<int>(sy))[static_cast<int>(sx)] == stop) return;

  fill_closed_.resize(pixels_.size());
  fill_row_marked_.assign(picture_height, 0);
  fill_stack_.assign(1, {static_cast<int>(sx), static_cast<int>(sy)});
  PixelRect painted;
  while (!fill_stack_.empty()) {
    const FillSeed seed = fill_stack_.back();
    fill_stack_.pop_back();
    std::uint8_t* marks = fill_marks(seed.y, stop);
    if (marks[seed.x] == fill_closed) continue;
    int left = seed.x;
    while (left > 0 && marks[left - 1] == fill_open) --left;
    const int end =
        static_cast<int>(first_of(marks + seed.x, marks + picture_width, fill_closed) - marks);
    std::memset(marks + left, fill_closed, static_cast<std::size_t>(end - left));
    std::fill_n(row(seed.y) + left, end - left, paint);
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
