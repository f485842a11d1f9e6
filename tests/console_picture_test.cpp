/*
 * Draws lines, boxes, ellipses, discs, fills and clears into pictures and compares the result
 * pixel by pixel with what should be there. Small helpers turn a picture into a set of points or a
 * copy of its pixels; the expected side is written out by hand or comes from slow, plain reference
 * versions of the line, ellipse and fill. Most checks rely on a new picture being white, so that
 * whatever is not white was drawn. The damage checks also depend on order, because taking the
 * damage resets it. Tests share no state beyond constants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/picture.hpp"

namespace kuimaru::console {
namespace {

using Point = std::pair<int, int>;
using PixelSet = std::set<Point>;

// Neither red nor blue is the white of a new picture or the black used as border, so pixels in
// these colours can be told from both.
constexpr Rgb red{200, 0, 0};
constexpr Rgb blue{0, 0, 200};
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The pixels that `holds` picks out of the picture.
template <typename Predicate>
PixelSet pixels_where(const Picture& picture, Predicate holds) {
  // The pixels lie row after row with no gap between rows, so the index alone gives the point:
  // with 640 pixels to a row, index 645 is x 5, y 1.
  PixelSet set;
  for (int i = 0; i < picture_width * picture_height; ++i) {
    if (holds(picture.data()[i])) set.insert({i % picture_width, i / picture_width});
  }
  return set;
}

// The colour is packed first because the buffer holds packed pixels; the whole picture is counted,
// not only the damaged part.
std::size_t count_of(const Picture& picture, Rgb colour) {
  return std::count(picture.data(), picture.data() + picture_width * picture_height, pack(colour));
}

// Finds a colour wherever it came from, so a background of the same colour is included; callers
// choose a colour that only the drawing under test leaves behind.
PixelSet pixels_of(const Picture& picture, Rgb colour) {
  return pixels_where(picture, [&](Pixel p) { return p == pack(colour); });
}

// Takes anything not white as painted. This holds only for a picture that was white before the
// drawing, and something drawn in white goes unseen.
PixelSet painted(const Picture& picture) {
  return pixels_where(picture, [](Pixel p) { return p != pack(white); });
}

// Returns a copy in row order, which later drawing on the picture does not change, so it can serve
// as the state before an operation.
std::vector<Pixel> pixels(const Picture& picture) {
  return {picture.data(), picture.data() + picture_width * picture_height};
}

// Takes long so that a reference can test a far-off point before narrowing it to int or using it
// as an index.
bool in_picture(long x, long y) {
  return x >= 0 && x < picture_width && y >= 0 && y < picture_height;
}

// The pixels of a line by its definition: one per step along the longer axis, counted from the
// end with the smaller coordinate on it, the other coordinate rounded half up.
PixelSet reference_line(long x1, long y1, long x2, long y2) {
  // Strictly greater, so an exact diagonal counts as not steep and steps along x.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  // The ends are put in ascending order on the stepping axis, because the loop below only counts
  // upwards; without the swap a line drawn right to left would give no pixels.
  if (steep ? y1 > y2 : x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  PixelSet set;
  const long a1 = steep ? y1 : x1, a2 = steep ? y2 : x2;
  const long b1 = steep ? x1 : y1, b2 = steep ? x2 : y2;
  for (long a = a1; a <= a2; ++a) {
    // A single point has no length to divide by: 0/0 would be not a number, and turning that into
    // a long is undefined.
    const double slope = a2 == a1 ? 0.0 : double(b2 - b1) / double(a2 - a1);
    // Floor after adding a half rounds halves up for falling lines too, where a bare cast would
    // cut towards zero. From (6,12) to (10,10) the slope is -0.5: at x 7 the offset is floor(0) =
    // 0, so y is 12; at x 8 it is floor(-0.5) = -1, so y is 11.
    const long b = b1 + static_cast<long>(std::floor(double(a - a1) * slope + 0.5));
    const long x = steep ? b : a, y = steep ? a : b;
    // Points are dropped one by one after rounding, so a clipped line keeps the very pixels it
    // would have had on a larger picture. The loop walks the whole length, which suits ends a few
    // thousand pixels away but not the wild ones.
    if (in_picture(x, y)) set.insert({int(x), int(y)});
  }
  return set;
}

// The textbook incremental midpoint ellipse: one quadrant as offsets from the centre, stepping
// along x while the outline is flat, then along y; decisions scaled by four.
PixelSet textbook_quadrant(long rx, long ry) {
  // Tells by its sign where a point lies: negative inside the ellipse, zero on it, positive
  // outside. Taking doubled coordinates keeps the half-pixel midpoints whole. For radii 5 and 5
  // the first midpoint (1, 4.5) is passed as (2, 9) and gives 100 + 2025 - 2500 = -375, inside, so
  // y stays 5.
  const auto outside = [&](long doubled_x, long doubled_y) {
    return ry * ry * doubled_x * doubled_x + rx * rx * doubled_y * doubled_y -
           4 * rx * rx * ry * ry;
  };
  long x = 0, y = ry;
  // Starts at the top of the outline. With both radii zero neither loop runs, and this one point
  // is the whole ellipse.
  PixelSet quadrant{{x, y}};
  // The outline is flat while it falls by less than one row per column; past that point, stepping
  // along x would leave gaps between rows, so the second loop steps along y.
  while (ry * ry * x < rx * rx * y) {
    if (outside(2 * (x + 1), 2 * y - 1) >= 0) --y;
    ++x;
    quadrant.insert({x, y});
  }
  // Runs down to y 0, so the quadrant ends on the horizontal axis and joins its mirror image
  // there.
  while (y > 0) {
    if (outside(2 * x + 1, 2 * (y - 1)) <= 0) ++x;
    --y;
    quadrant.insert({x, y});
  }
  return quadrant;
}

// Offsets of zero land on the same pixel for both signs; the set keeps it once, so the axes need
// no special case.
PixelSet mirrored(const PixelSet& quadrant, int cx, int cy) {
  PixelSet set;
  for (const auto& [dx, dy] : quadrant) {
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) set.insert({cx + sx * dx, cy + sy * dy});
    }
  }
  return set;
}

// A plain breadth-first four-neighbour fill: what fill() must paint.
std::vector<Pixel> reference_fill(const Picture& before, int sx, int sy, Rgb colour, Rgb border) {
  std::vector<Pixel> result = pixels(before);
  // The range check must come first, since the second half reads the seed's pixel. A seed off the
  // picture or on the border leaves the copy unchanged.
  if (!in_picture(sx, sy) || before.pixel(sx, sy) == border) return result;
  // Visited pixels are marked apart from their colour, because colour cannot tell them: the region
  // may already hold the fill colour, or the fill colour may be the border's.
  std::vector<bool> seen(result.size());
  std::queue<Point> queue;
  queue.push({sx, sy});
  // Marked when queued, not when painted, so that a pixel reached from several neighbours enters
  // the queue once.
  seen[sy * picture_width + sx] = true;
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop();
    result[y * picture_width + x] = pack(colour);
    for (const auto& [nx, ny] :
         {Point{x - 1, y}, Point{x + 1, y}, Point{x, y - 1}, Point{x, y + 1}}) {
      // The range check guards the index after it; a neighbour left of column 0 would otherwise
      // wrap into the row above.
      if (!in_picture(nx, ny) || seen[ny * picture_width + nx]) continue;
      // Borders are looked up in the picture before the fill, so black just painted by a black
      // fill does not become a new wall.
      if (before.pixel(nx, ny) == border) continue;
      seen[ny * picture_width + nx] = true;
      queue.push({nx, ny});
    }
  }
  return result;
}

// The right and bottom edges belong to the outline, and the corners are shared by two sides. The
// edges must come in ascending order, since nothing is swapped here.
PixelSet rectangle_outline(int left, int top, int right, int bottom) {
  PixelSet set;
  for (int x = left; x <= right; ++x) set.insert({{x, top}, {x, bottom}});
  for (int y = top; y <= bottom; ++y) set.insert({{left, y}, {right, y}});
  return set;
}

// Both far edges are included, so (3,4) to (8,6) holds 6 × 3 = 18 pixels; edges in the wrong order
// give an empty set.
PixelSet rectangle_area(int left, int top, int right, int bottom) {
  PixelSet set;
  for (int x = left; x <= right; ++x) {
    for (int y = top; y <= bottom; ++y) set.insert({x, y});
  }
  return set;
}

// Points come out in the set's order, by x and then y, so equal sets give equal strings and a
// failure prints the pixels as readable text.
std::string describe(const PixelSet& set) {
  std::string text;
  for (const auto& [x, y] : set) text += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return text;
}

// ---- Lines ----

struct LineCase {
  const char* name;
  float x1, y1, x2, y2;
  PixelSet expected;
};

// Each line is drawn from both ends and must give the same pixels. Going from (10,10) to (14,12),
// y passes 10, 10.5, 11, 11.5, 12 and rounds to 10, 11, 11, 12, 12. The fractional case has ends
// that round to these same two points, so it expects the same set.
TEST(PictureLine, EveryOctantAndAxisGivesTheRoundedPixels) {
  // clang-format off
  const LineCase cases[] = {
      {"east-north-east", 10, 10, 14, 12, {{10,10}, {11,11}, {12,11}, {13,12}, {14,12}}},
      {"south-south-east", 10, 10, 12, 14, {{10,10}, {11,11}, {11,12}, {12,13}, {12,14}}},
      {"south-south-west", 10, 10, 8, 14, {{10,10}, {10,11}, {9,12}, {9,13}, {8,14}}},
      {"west-south-west", 10, 10, 6, 12, {{6,12}, {7,12}, {8,11}, {9,11}, {10,10}}},
      {"west-north-west", 10, 10, 6, 8, {{6,8}, {7,9}, {8,9}, {9,10}, {10,10}}},
      {"north-north-west", 10, 10, 8, 6, {{8,6}, {9,7}, {9,8}, {10,9}, {10,10}}},
      {"north-north-east", 10, 10, 12, 6, {{12,6}, {12,7}, {11,8}, {11,9}, {10,10}}},
      {"east-south-east", 10, 10, 14, 8, {{10,10}, {11,10}, {12,9}, {13,9}, {14,8}}},
      {"east", 10, 10, 13, 10, {{10,10}, {11,10}, {12,10}, {13,10}}},
      {"south", 10, 10, 10, 13, {{10,10}, {10,11}, {10,12}, {10,13}}},
      {"west", 10, 10, 7, 10, {{7,10}, {8,10}, {9,10}, {10,10}}},
      {"north", 10, 10, 10, 7, {{10,7}, {10,8}, {10,9}, {10,10}}},
      {"diagonal down", 10, 10, 13, 13, {{10,10}, {11,11}, {12,12}, {13,13}}},
      {"diagonal up", 10, 10, 7, 13, {{10,10}, {9,11}, {8,12}, {7,13}}},
      {"a third, no ties", 0, 0, 3, 1, {{0,0}, {1,0}, {2,1}, {3,1}}},
      {"a point", 5, 5, 5, 5, {{5,5}}},
      {"fractional ends", 9.5f, 10.4f, 13.5f, 12.49f, {{10,10}, {11,11}, {12,11}, {13,12}, {14,12}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture forward, backward;
    forward.line(c.x1, c.y1, c.x2, c.y2, black);
    backward.line(c.x2, c.y2, c.x1, c.y1, black);
    EXPECT_EQ(describe(painted(forward)), describe(c.expected));
    EXPECT_EQ(describe(painted(backward)), describe(c.expected));
  }
}

TEST(PictureLine, AgreesWithTheDefinitionInBothDirections) {
  const Point centre{20, 20};
  Picture forward, backward;
  for (int dx = -9; dx <= 9; ++dx) {
    for (int dy = -9; dy <= 9; ++dy) {
      SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
      const float x2 = float(centre.first + dx), y2 = float(centre.second + dy);
      // The two pictures are reused for all the directions, and painted() compares with white, so
      // the line before must be wiped first.
      forward.clear(white);
      backward.clear(white);
      forward.line(float(centre.first), float(centre.second), x2, y2, black);
      backward.line(x2, y2, float(centre.first), float(centre.second), black);
      const PixelSet expected = reference_line(centre.first, centre.second, long(x2), long(y2));
      ASSERT_EQ(painted(forward), expected);
      ASSERT_EQ(painted(backward), expected);
      // Checks the reference itself: a line must contain both of its ends, whichever way it was
      // stepped.
      ASSERT_TRUE(expected.count(centre) && expected.count({int(x2), int(y2)}));
    }
  }
}

TEST(PictureLine, ClippedLinesKeepTheirVisiblePixels) {
  struct ClipCase {
    const char* name;
    float x1, y1, x2, y2;
    // A function, so the expected set is worked out only when its case runs.
    std::function<PixelSet()> expected;
  };
  // A line from (-1e9, 5) to (1e9, 7) rises by 2 in 2e9 columns, so across the 640 visible ones it
  // stays within a millionth of 6 and fills just row 6. The steep cases do the same with a column.
  const auto row = [](int y) { return rectangle_area(0, y, picture_width - 1, y); };
  const auto column = [](int x) { return rectangle_area(x, 0, x, picture_height - 1); };
  const ClipCase cases[] = {
      {"long and shallow: its middle row", -1e9f, 5, 1e9f, 7, [&] { return row(6); }},
      {"long and steep: its middle column", 5, -1e9f, 7, 1e9f, [&] { return column(6); }},
      {"a row across the picture", -1e9f, 6, 1e9f, 6, [&] { return row(6); }},
      {"a column across the picture", 6, 1e9f, 6, -1e9f, [&] { return column(6); }},
      {"a wild row", 1e30f, 431, -1e30f, 431, [&] { return row(431); }},
      {"a row just above the picture", -5, -1, 700, -1, [] { return PixelSet{}; }},
      {"a column just right of it", 640, -5, 640, 500, [] { return PixelSet{}; }},
      {"long diagonal", -1e9f, -1e9f, 1e9f, 1e9f,
       [] {
         // The picture is wider than high, so the diagonal leaves it at the bottom: its last pixel
         // is (431,431).
         PixelSet set;
         for (int i = 0; i < picture_height; ++i) set.insert({i, i});
         return set;
       }},
      {"across two edges", -1000, -300, 1500, 800,
       [] { return reference_line(-1000, -300, 1500, 800); }},
      {"steep across two edges", 700, -600, -300, 1000,
       [] { return reference_line(700, -600, -300, 1000); }},
      {"one end inside", 320, 200, 5000, -1234,
       [] { return reference_line(320, 200, 5000, -1234); }},
      {"passing a corner outside", -10, 5, 5, -10, [] { return PixelSet{}; }},
      {"far off", 1e30f, 1e30f, 2e30f, -1e30f, [] { return PixelSet{}; }},
      {"wild through the picture", -1e30f, 5, 1e30f, 7, [&] { return row(6); }},
      // Cut to the bound, a line from far off still runs through the picture where it did.
      {"far off at half a slope through a corner", -1e12f, -5e11f, 1e12f, 5e11f,
       [] { return reference_line(0, 0, 1278, 639); }},
      {"wild and steep through a column", 300, -1e30f, 302, 1e30f, [&] { return column(301); }},
      {"not a number", nan, 5, 100, 5, [] { return PixelSet{}; }},
      {"infinite", 5, 5, inf, 5, [] { return PixelSet{}; }},
      {"below the picture", 0, 432, 639, 432, [] { return PixelSet{}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture forward, backward;
    forward.line(c.x1, c.y1, c.x2, c.y2, black);
    backward.line(c.x2, c.y2, c.x1, c.y1, black);
    const PixelSet expected = c.expected();
    EXPECT_EQ(painted(forward), expected);
    EXPECT_EQ(painted(backward), expected);
  }
}

TEST(PictureRounding, HalvesRoundUp) {
  struct RoundCase {
    float value;
    // The expected pixel is for the wider axis; whether the value also fits on the other axis is
    // worked out in the loop.
    int pixel;  // -1: outside the picture
  };
  // 0.49999997 is the float just below a half: added to 0.5 in single precision it would
  // round to 1.
  // clang-format off
  const RoundCase cases[] = {{449.5f, 450}, {448.5f, 449}, {-0.5f, 0}, {2.5f, 3}, {3.5f, 4},
                             {0.49999997f, 0}, {7.49f, 7}, {7.51f, 8}, {639.49f, 639},
                             {639.5f, -1}, {-0.51f, -1}};
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A line whose two ends are the same point paints the one pixel its coordinates round to,
    // which shows the rounding of x and of y separately.
    Picture across, down;
    across.line(c.value, 10, c.value, 10, black);
    down.line(10, c.value, 10, c.value, black);
    const PixelSet expected_across = c.pixel < 0 ? PixelSet{} : PixelSet{{c.pixel, 10}};
    // The picture is 640 wide but 432 high, so 449.5 rounds to 450 on both axes yet is visible
    // only across.
    const bool fits_down = c.pixel >= 0 && c.pixel < picture_height;
    const PixelSet expected_down = fits_down ? PixelSet{{10, c.pixel}} : PixelSet{};
    EXPECT_EQ(painted(across), expected_across);
    EXPECT_EQ(painted(down), expected_down);
  }
}

// ---- Boxes ----

TEST(PictureBox, EveryCornerOrderGivesTheSameOutline) {
  struct BoxCase {
    const char* name;
    int left, top, right, bottom;
    PixelSet expected;
  };
  const BoxCase cases[] = {
      {"box", 10, 20, 15, 23, rectangle_outline(10, 20, 15, 23)},
      {"no height: a line",
       10,
       20,
       15,
       20,
       {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}, {15, 20}}},
      {"no width: a line", 10, 20, 10, 23, {{10, 20}, {10, 21}, {10, 22}, {10, 23}}},
      {"a point", 7, 7, 7, 7, {{7, 7}}},
      {"at the picture's edges", 0, 0, 639, 431, rectangle_outline(0, 0, 639, 431)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float l = float(c.left), t = float(c.top), r = float(c.right), b = float(c.bottom);
    // These are the four ways to name a box by two opposite corners; each must draw the same
    // outline.
    const float corner_orders[][4] = {{l, t, r, b}, {r, b, l, t}, {r, t, l, b}, {l, b, r, t}};
    for (const auto& o : corner_orders) {
      Picture picture;
      picture.box(o[0], o[1], o[2], o[3], black);
      EXPECT_EQ(painted(picture), c.expected);
    }
  }
}

TEST(PictureBox, FilledBoxCoversBothCornersInEveryOrder) {
  // The far corner belongs to the box, so columns 3 to 8 and rows 4 to 6 are painted whichever
  // corner is named first.
  const float corner_orders[][4] = {{3, 4, 8, 6}, {8, 6, 3, 4}, {8, 4, 3, 6}, {3, 6, 8, 4}};
  for (const auto& o : corner_orders) {
    Picture picture;
    picture.filled_box(o[0], o[1], o[2], o[3], red);
    EXPECT_EQ(painted(picture), rectangle_area(3, 4, 8, 6));
  }
}

// ---- Ellipses and discs ----

struct Radii {
  float r, aspect;
  // The whole-pixel radii to expect: r rounded, and r times aspect rounded, halves up. For r 5 and
  // aspect 0.3 the height 1.5 becomes 2; for 14 it is 4.2, so 4; for 33 it is 9.9, so 10.
  int rx, ry;
};

// clang-format off
constexpr Radii radii_table[] = {
    {1, 1, 1, 1}, {2, 1, 2, 2}, {3, 1, 3, 3}, {5, 1, 5, 5}, {10, 1, 10, 10}, {17, 1, 17, 17},
    {40, 1, 40, 40}, {150, 1, 150, 150},
    {3, 0.3f, 3, 1}, {5, 0.3f, 5, 2}, {10, 0.3f, 10, 3}, {14, 0.3f, 14, 4}, {33, 0.3f, 33, 10},
    {100, 0.3f, 100, 30}, {200, 0.3f, 200, 60},
    {4, 2.5f, 4, 10}, {2, 4, 2, 8}, {2.6f, 1, 3, 3},
};
// clang-format on

std::string describe(const Radii& r) {
  return "r " + std::to_string(r.r) + " aspect " + std::to_string(r.aspect);
}

TEST(PictureEllipse, CirclesAndTheShoeMatchTheTextbookMidpointEllipse) {
  // Starts at radius 0, where circle and reference are both a single pixel, and keeps well clear
  // of the picture's edges, since the mirrored reference is not clipped.
  for (int r = 0; r <= 60; ++r) {
    SCOPED_TRACE(r);
    Picture picture;
    picture.ellipse(200, 200, float(r), 1, black);
    ASSERT_EQ(painted(picture), mirrored(textbook_quadrant(r, r), 200, 200));
  }
  Picture shoe;
  // Aspect 0.3 makes the height 10 × 0.3 = 3, hence the quadrant with radii 10 and 3.
  shoe.ellipse(58, 119, 10, 0.3f, black);
  EXPECT_EQ(painted(shoe), mirrored(textbook_quadrant(10, 3), 58, 119));
}

TEST(PictureEllipse, OutlinesAreClosedSymmetricAndReachTheirRadii) {
  // From this centre the widest radius in the table, 200, and the highest, 150, stay on the
  // picture. Clipping would break the symmetry and the extremes checked below.
  constexpr int cx = 320, cy = 216;
  for (const auto& radii : radii_table) {
    SCOPED_TRACE(describe(radii));
    Picture picture;
    picture.ellipse(cx, cy, radii.r, radii.aspect, black);
    const PixelSet outline = painted(picture);
    // The extremes start at the centre and only widen, so they end at the outermost pixels on each
    // side.
    int left = cx, right = cx, top = cy, bottom = cy;
    for (const auto& [x, y] : outline) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // The mirror image across each axis must be present; both checks together give the symmetry
      // through the centre as well.
      EXPECT_TRUE(outline.count({2 * cx - x, y}) && outline.count({x, 2 * cy - y}));
      int neighbours = 0;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          // Counts the eight surrounding pixels and leaves out the pixel itself. Fewer than two
          // neighbours would mean a loose end, and so a gap in the outline.
          neighbours += (dx || dy) && outline.count({x + dx, y + dy});
        }
      }
      EXPECT_GE(neighbours, 2) << "open at " << x << "," << y;
    }
    EXPECT_EQ(left, cx - radii.rx);
    EXPECT_EQ(right, cx + radii.rx);
    EXPECT_EQ(top, cy - radii.ry);
    EXPECT_EQ(bottom, cy + radii.ry);

    // A fill from the centre stays inside: every pixel it paints lies between the outline's
    // extremes in its row.
    if (radii.rx < 2 || radii.ry < 2) continue;
    // Holds the leftmost and rightmost outline pixel of each row, which bound what a fill may
    // paint there.
    std::map<int, std::pair<int, int>> extremes;
    for (const auto& [x, y] : outline) {
      // An entry already there is left as it is, so the first pixel of a row sets both extremes
      // and later ones widen them.
      auto [row, fresh] = extremes.try_emplace(y, x, x);
      row->second = {std::min(row->second.first, x), std::max(row->second.second, x)};
    }
    picture.fill(cx, cy, red, black);
    const PixelSet inside = pixels_of(picture, red);
    EXPECT_TRUE(inside.count({cx, cy}));
    for (const auto& [x, y] : inside) {
      // The row must be known to exist before it is indexed: looking up a missing key in a map
      // would add an entry of zeros.
      ASSERT_TRUE(extremes.count(y)) << x << "," << y;
      ASSERT_TRUE(x > extremes[y].first && x < extremes[y].second) << x << "," << y;
    }
  }
}

TEST(PictureEllipse, DegenerateRadiiGiveALineOrAPoint) {
  // A radius that rounds to zero collapses the ellipse. In the upright case r 0.4 gives width 0,
  // but the height is 0.4 × 10 = 4, so the aspect multiplies the radius before rounding and the
  // line runs from row 6 to row 14.
  struct DegenerateCase {
    const char* name;
    float r, aspect;
    PixelSet expected;
  };
  const DegenerateCase cases[] = {
      {"flat", 3, 0.1f, {{7, 10}, {8, 10}, {9, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}}},
      {"no aspect", 2, 0, {{8, 10}, {9, 10}, {10, 10}, {11, 10}, {12, 10}}},
      {"upright",
       0.4f,
       10,
       {{10, 6}, {10, 7}, {10, 8}, {10, 9}, {10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}}},
      {"a point", 0, 1, {{10, 10}}},
      {"rounds to a point", 0.49f, 1, {{10, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A line or a point has no inside, so outline and disc must paint the same pixels.
    Picture outline, area;
    outline.ellipse(10, 10, c.r, c.aspect, black);
    area.disc(10, 10, c.r, c.aspect, black);
    EXPECT_EQ(painted(outline), c.expected);
    EXPECT_EQ(painted(area), c.expected);
  }
}

TEST(PictureEllipse, NegativeRadiiDrawLikeTheirMagnitudes) {
  // Either sign may be negative, or both; the pictures are compared whole with those of the
  // positive values.
  const float radii[][2] = {{-10, 0.3f}, {10, -0.3f}, {-10, -0.3f}};
  Picture outline, area;
  outline.ellipse(100, 100, 10, 0.3f, black);
  area.disc(100, 100, 10, 0.3f, black);
  for (const auto& [r, aspect] : radii) {
    SCOPED_TRACE(std::to_string(r) + " " + std::to_string(aspect));
    Picture negative_outline, negative_area;
    negative_outline.ellipse(100, 100, r, aspect, black);
    negative_area.disc(100, 100, r, aspect, black);
    EXPECT_EQ(pixels(negative_outline), pixels(outline));
    EXPECT_EQ(pixels(negative_area), pixels(area));
  }
}

// The shoes of the mascot: their fill seeds lie inside, off the outline.
TEST(PictureEllipse, ShoesHoldTheirFillSeeds) {
  struct ShoeCase {
    int cx, cy, seed_x, seed_y;
  };
  // The third shoe is the first moved by (519, 269), seed included. The seeds sit one row above
  // the centre, 8 or 4 columns to its left.
  const ShoeCase cases[] = {
      {58, 119, 50, 118}, {34, 119, 30, 118}, {519 + 58, 269 + 119, 519 + 50, 269 + 118}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cx);
    Picture picture;
    picture.ellipse(float(c.cx), float(c.cy), 10, 0.3f, black);
    // A seed on the outline would make the fill do nothing, so the test stops here if the ellipse
    // has covered it.
    ASSERT_EQ(picture.pixel(c.seed_x, c.seed_y), white);
    picture.fill(float(c.seed_x), float(c.seed_y), red, black);
    const PixelSet shoe = pixels_of(picture, red);
    // Inside the outline: row 119 of 19 pixels, rows 118 and 120 of 17, rows 117 and 121 of 11.
    EXPECT_EQ(shoe.size(), 19u + 2 * 17u + 2 * 11u);
    for (const auto& [x, y] : shoe) {
      EXPECT_TRUE(x > c.cx - 10 && x < c.cx + 10 && y > c.cy - 3 && y < c.cy + 3) << x << "," << y;
    }
  }
}

TEST(PictureDisc, TwinkleDiscsHaveTheirExactPixels) {
  const PixelSet radius_one{{100, 99}, {99, 100}, {100, 100}, {101, 100}, {100, 101}};
  // Three middle rows of five pixels, then three pixels above and three below: a five by five
  // square without its corners, 21 pixels.
  PixelSet radius_two = rectangle_area(98, 99, 102, 101);
  radius_two.insert({{99, 98}, {100, 98}, {101, 98}, {99, 102}, {100, 102}, {101, 102}});

  Picture one, two;
  one.disc(100, 100, 1, 1, black);
  two.disc(100, 100, 2, 1, black);
  EXPECT_EQ(painted(one), radius_one);
  EXPECT_EQ(painted(two), radius_two);

  // The twinkle: a white radius-1 disc, then a black radius-2 disc over it.
  Picture twinkle;
  // A blue ground makes the white disc visible to the check; on white, a white pixel left over
  // could not be told from the background.
  twinkle.clear(blue);
  twinkle.disc(100, 100, 1, 1, white);
  // The order matters: the larger black disc comes second and must cover the smaller white one
  // completely.
  twinkle.disc(100, 100, 2, 1, black);
  EXPECT_TRUE(pixels_of(twinkle, white).empty());
  EXPECT_EQ(pixels_of(twinkle, black), radius_two);
}

TEST(PictureDisc, EachRowSpansTheOutlinesExtremes) {
  constexpr int cx = 320, cy = 216;
  for (const auto& radii : radii_table) {
    SCOPED_TRACE(describe(radii));
    Picture outline, area;
    outline.ellipse(cx, cy, radii.r, radii.aspect, black);
    area.disc(cx, cy, radii.r, radii.aspect, black);
    PixelSet expected;
    for (int y = cy - radii.ry; y <= cy + radii.ry; ++y) {
      // Starting beyond both ends means that a row without outline pixels has left greater than
      // right, and the loop below adds nothing for it.
      int left = INT32_MAX, right = INT32_MIN;
      for (int x = 0; x < picture_width; ++x) {
        if (outline.pixel(x, y) == black) left = std::min(left, x), right = std::max(right, x);
      }
      for (int x = left; x <= right; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(painted(area), expected);
  }
}

// Boxes, ellipses and discs with wild or non-finite coordinates: only what lies in the
// picture is drawn.
TEST(PictureClipping, WildCoordinatesDrawOnlyTheirVisiblePixels) {
  struct WildCase {
    const char* name;
    std::function<void(Picture&)> draw;
    PixelSet expected;
  };
  const PixelSet none;
  const PixelSet everything = rectangle_area(0, 0, 639, 431);
  // The box's sides lie at x -1e9 and 1e9, off the picture, so only its top and bottom edges are
  // visible, each across the full width.
  PixelSet rows_10_and_20 = rectangle_area(0, 10, 639, 10);
  rows_10_and_20.merge(rectangle_area(0, 20, 639, 20));
  // At the picture's sides, 320 columns from the centre, the huge arc has risen only 320² / (2 ×
  // 1000100), about 0.05 of a row, so it still rounds to row 100.
  const PixelSet row_100 = rectangle_area(0, 100, 639, 100);
  // The centre is at x -2 with radius 3, so only the disc's last two columns show: five pixels at
  // x 0 and three at x 1.
  PixelSet disc_over_left_edge = rectangle_area(0, 8, 0, 12);
  disc_over_left_edge.insert({{1, 9}, {1, 10}, {1, 11}});
  // clang-format off
  const WildCase cases[] = {
      {"box around the picture", [](Picture& p) { p.box(-1e30f, -1e30f, 1e30f, 1e30f, black); }, none},
      {"box wider than the picture", [](Picture& p) { p.box(-1e9f, 10, 1e9f, 20, black); }, rows_10_and_20},
      {"box over the right edge", [](Picture& p) { p.box(630, 5, 1e30f, 8, black); },
       [] {
         // The box's right side is off the picture, so it must not appear as a wall at column 639.
         // Rows 6 and 7 are taken out there, while rows 5 and 8 stay because the top and bottom
         // edges run up to the border.
         PixelSet set = rectangle_outline(630, 5, 639, 8);
         set.erase({639, 6});
         set.erase({639, 7});
         return set;
       }()},
      {"box far off", [](Picture& p) { p.box(1e30f, 1e30f, 2e30f, 2e30f, black); }, none},
      {"box not a number", [](Picture& p) { p.box(nan, 0, 10, 10, black); }, none},
      {"box infinite", [](Picture& p) { p.box(0, 0, 10, -inf, black); }, none},
      {"filled box around the picture", [](Picture& p) { p.filled_box(-1e30f, 1e30f, 1e30f, -1e30f, black); }, everything},
      {"filled box wider than the picture", [](Picture& p) { p.filled_box(-1e9f, 10, 1e9f, 20, black); }, rectangle_area(0, 10, 639, 20)},
      {"filled box far off", [](Picture& p) { p.filled_box(-2e30f, 0, -1e30f, 10, black); }, none},
      {"filled box infinite", [](Picture& p) { p.filled_box(0, 0, inf, 10, black); }, none},
      {"ellipse far off", [](Picture& p) { p.ellipse(1e30f, 5, 10, 1, black); }, none},
      {"ellipse far off and huge", [](Picture& p) { p.ellipse(-1e30f, -1e30f, 1e29f, 0.3f, black); }, none},
      {"ellipse around the picture", [](Picture& p) { p.ellipse(320, 216, 1e30f, 1, black); }, none},
      // A circle of radius 1000100 about (320, -1e6) touches row 100 across the whole picture.
      {"ellipse, a huge arc", [](Picture& p) { p.ellipse(320, -1e6f, 1000100, 1, black); }, row_100},
      {"ellipse over the left edge", [](Picture& p) { p.ellipse(-2, 10, 3, 1, black); },
       {{0, 8}, {0, 12}, {1, 9}, {1, 10}, {1, 11}}},
      {"ellipse, infinite radius", [](Picture& p) { p.ellipse(320, 216, inf, 1, black); }, none},
      {"ellipse, radius times aspect overflows", [](Picture& p) { p.ellipse(320, 216, 1e30f, 1e30f, black); }, none},
      {"ellipse not a number", [](Picture& p) { p.ellipse(nan, 216, 10, 1, black); }, none},
      {"ellipse, aspect not a number", [](Picture& p) { p.ellipse(320, 216, 10, nan, black); }, none},
      {"disc far off", [](Picture& p) { p.disc(5, -1e30f, 10, 1, black); }, none},
      {"disc around the picture", [](Picture& p) { p.disc(320, 216, 1e30f, 1, black); }, everything},
      {"disc, a huge arc", [](Picture& p) { p.disc(320, -1e6f, 1000100, 1, black); }, rectangle_area(0, 0, 639, 100)},
      {"disc over the left edge", [](Picture& p) { p.disc(-2, 10, 3, 1, black); }, disc_over_left_edge},
      {"disc, infinite radius", [](Picture& p) { p.disc(320, 216, -inf, 1, black); }, none},
      {"disc not a number", [](Picture& p) { p.disc(320, nan, 2, 1, black); }, none},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Huge finite values are clipped and can still cover the picture, as a disc of radius 1e30
    // does; the cases with an infinite value, one not a number, or a product that overflows draw
    // nothing.
    Picture picture;
    c.draw(picture);
    EXPECT_EQ(painted(picture), c.expected);
  }
}

// ---- Fills ----

struct FillCase {
  const char* name;
  std::function<void(Picture&)> draw;
  float seed_x, seed_y;
  // The colour to fill with; the border is black in all the cases.
  Rgb colour;
};

TEST(PictureFill, PaintsTheFourConnectedRegionUpToBlack) {
  const FillCase cases[] = {
      {"inside a box", [](Picture& p) { p.box(10, 10, 40, 30, black); }, 20, 20, red},
      {"outside a box", [](Picture& p) { p.box(10, 10, 40, 30, black); }, 300, 300, red},
      {"inside a triangle of lines",
       [](Picture& p) {
         // The lines meet at shared corners, and a four-neighbour fill cannot slip between pixels
         // that touch only diagonally, so the triangle holds it in.
         p.line(100, 100, 200, 130, black);
         p.line(200, 130, 120, 190, black);
         p.line(120, 190, 100, 100, black);
       },
       130, 130, red},
      {"inside a circle", [](Picture& p) { p.ellipse(300, 200, 40, 1, black); }, 300, 200, red},
      {"in black inside black", [](Picture& p) { p.box(50, 50, 60, 58, black); }, 55, 55, black},
      {"over pixels of the fill colour",
       [](Picture& p) {
         p.box(10, 10, 60, 40, black);
         // This block spans the box's inside from top to bottom, so the fill must pass through
         // pixels already in its own colour to reach the columns to the right of 35.
         p.filled_box(30, 11, 35, 39, red);
         p.filled_box(12, 20, 20, 22, red);
       },
       15, 15, red},
      {"a whole white screen", [](Picture&) {}, 0, 0, red},
      {"a screen of another colour", [](Picture& p) { p.clear(blue); }, 639, 431, red},
      {"a box running off the picture", [](Picture& p) { p.box(600, 400, 700, 500, black); }, 620,
       420, red},
      {"a serpentine that doubles back",
       [](Picture& p) {
         for (int x = 20; x <= 620; x += 20) {
           // Walls stand every 20 columns and leave their 20-row gap at the top and at the bottom
           // by turns: the wall at x 20 is open above row 20, the one at x 40 below row 411. The
           // fill has to go up and down the whole way across.
           const bool from_top = x / 20 % 2 == 0;
           p.line(float(x), from_top ? 0.0f : 20.0f, float(x), from_top ? 411.0f : 431.0f, black);
         }
       },
       5, 5, red},
      {"scattered black pixels",
       [](Picture& p) {
         // A fixed start and unsigned arithmetic, which wraps on overflow, give the same scatter
         // on each run.
         std::uint32_t state = 12345;
         for (int i = 0; i < 60000; ++i) {
           state = state * 1664525u + 1013904223u;
           // The shifts bind tighter than the masks, so x lies in 0 to 1023 and y in 0 to 511.
           // Points beyond 639 or 431 fall off the picture and draw nothing.
           const float x = float(state >> 8 & 1023), y = float(state >> 20 & 511);
           p.line(x, y, x, y, black);
         }
         // The scatter may have blackened the seed; it is made white again, or the fill would
         // paint nothing.
         p.line(320, 216, 320, 216, white);
       },
       320, 216, red},
      {"a seed rounding onto the picture", [](Picture& p) { p.box(2, -5, 8, 5, black); }, -0.5f, 0,
       red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture;
    c.draw(picture);
    // The reference needs the picture as it was, so it is copied before the fill changes it.
    const Picture before = picture;
    picture.fill(c.seed_x, c.seed_y, c.colour, black);
    // The seed is rounded with halves up, as in drawing: -0.5 becomes 0, which is on the picture.
    const auto expected = reference_fill(before, int(std::floor(c.seed_x + 0.5f)),
                                         int(std::floor(c.seed_y + 0.5f)), c.colour, black);
    EXPECT_TRUE(pixels(picture) == expected);
    // Without this, a case in which both fills do nothing would pass.
    EXPECT_NE(pixels(picture), pixels(before)) << "nothing painted";
  }
}

TEST(PictureFill, SeedsOnBlackOrOffThePictureDoNothing) {
  // The first seed is on the box's left edge, at x 10; the others lie just beyond the left, right
  // and bottom sides of the picture.
  const Point seeds[] = {{10, 20}, {-1, 5}, {640, 5}, {5, 432}};
  const float wild[][2] = {{1e30f, 5}, {5, -1e9f}, {nan, 5}, {5, inf}, {-0.51f, 5}};
  Picture picture;
  picture.box(10, 10, 40, 30, black);
  const auto before = pixels(picture);
  // Drops the box's own damage, so that the check at the end sees only what the fills reported.
  picture.take_damage();
  for (const auto& [x, y] : seeds) picture.fill(float(x), float(y), red, black);
  for (const auto& [x, y] : wild) picture.fill(x, y, red, black);
  EXPECT_EQ(pixels(picture), before);
  EXPECT_TRUE(picture.take_damage().empty());
}

TEST(PictureFill, AWholeScreenFillPaintsEveryPixel) {
  Picture picture;
  // With no black anywhere the fill has no border and must reach all 640 × 432 = 276480 pixels.
  picture.fill(320, 216, red, black);
  EXPECT_EQ(count_of(picture, red), std::size_t{picture_width * picture_height});
  picture.fill(0, 431, blue, black);  // spreads over its own earlier fill
  EXPECT_EQ(count_of(picture, blue), std::size_t{picture_width * picture_height});
}

// ---- Clear and damage ----

TEST(PictureClear, PaintsEveryPixel) {
  Picture picture;
  // A new picture is white throughout, which painted() and many expected sets rely on.
  EXPECT_EQ(count_of(picture, white), std::size_t{picture_width * picture_height});
  picture.box(1, 1, 9, 9, black);
  picture.clear(blue);
  EXPECT_EQ(count_of(picture, blue), std::size_t{picture_width * picture_height});
}

// A clear paints each row when it is first drawn on or read: what every way of drawing, reading
// and copying meets is the clear's colour, one clear after another.
TEST(PictureClear, EachRowShowsTheLastClearWhereverItIsDrawnOrRead) {
  Picture picture;
  picture.clear(red);
  picture.line(0, 10, 639, 10, black);   // row 10 painted red, then drawn on
  EXPECT_EQ(picture.pixel(5, 11), red);  // row 11 painted by reading it
  picture.clear(blue);
  picture.line(3, 20, 3, 22, black);          // a column over three rows
  picture.line(0, 30, 9, 35, black);          // a slanted line over six rows
  // Blue on blue changes no colour, but it draws on rows that nothing has touched since the clear.
  picture.ellipse(320, 300, 20, 0.3f, blue);  // plots on rows of its own
  picture.fill(100, 200, red, black);         // reads and paints every row it reaches
  // Copied after the fill; the loop below puts the copy through the same checks as the original.
  const Picture copy = picture;
  PixelSet black_pixels = rectangle_area(3, 20, 3, 22);
  black_pixels.merge(reference_line(0, 30, 9, 35));
  for (const Picture* p : {static_cast<const Picture*>(&picture), &copy}) {
    EXPECT_EQ(pixels_of(*p, black), black_pixels);
    // Neither black line encloses anything, so the fill reaches the rest: 3 pixels of column and
    // 10 of slanted line leave 276480 - 13 red.
    EXPECT_EQ(count_of(*p, red), std::size_t{picture_width * picture_height} - black_pixels.size());
    // Row 10 was black before the second clear; red here shows that the clear removed the old line
    // and the fill then passed over it.
    EXPECT_EQ(p->pixel(5, 10), red);
    EXPECT_EQ(p->pixel(5, 11), red);
  }
}

TEST(PictureDamage, CoversWhatEachOperationWrote) {
  struct DamageCase {
    const char* name;
    std::function<void(Picture&)> draw;
    // Left, top, then right and bottom one past the last pixel: a line between (30,25) and (10,20)
    // gives {10, 20, 31, 26}. The rectangle may exceed what is visible: the clipped line first
    // shows at row 6, yet its damage starts at row 5.
    PixelRect expected;
  };
  const DamageCase cases[] = {
      {"nothing", [](Picture&) {}, {}},
      {"line", [](Picture& p) { p.line(30, 25, 10, 20, black); }, {10, 20, 31, 26}},
      {"clipped line", [](Picture& p) { p.line(-100, 5, 100, 7, black); }, {0, 5, 101, 8}},
      {"box", [](Picture& p) { p.box(30, 40, 10, 20, black); }, {10, 20, 31, 41}},
      {"filled box off the corner",
       [](Picture& p) { p.filled_box(630, 420, 700, 500, red); },
       {630, 420, 640, 432}},
      {"ellipse", [](Picture& p) { p.ellipse(100, 100, 10, 0.3f, black); }, {90, 97, 111, 104}},
      {"disc", [](Picture& p) { p.disc(5, 5, 2, 1, black); }, {3, 3, 8, 8}},
      {"fill inside a box",
       [](Picture& p) {
         p.box(10, 10, 40, 30, black);
         // Takes away the box's damage, leaving the fill's alone: the inside runs from 11 to 39
         // across and 11 to 29 down.
         p.take_damage();
         p.fill(20, 20, red, black);
       },
       {11, 11, 40, 30}},
      {"clear", [](Picture& p) { p.clear(blue); }, {0, 0, picture_width, picture_height}},
      {"two operations",
       [](Picture& p) {
         // Two separate lines are reported as one rectangle around both, not as two.
         p.line(5, 5, 6, 6, black);
         p.line(50, 60, 50, 70, black);
       },
       {5, 5, 51, 71}},
      {"off the picture",
       [](Picture& p) {
         p.line(-10, -10, -5, -3, black);
         p.box(700, 0, 800, 10, black);
         p.ellipse(1e30f, 0, 5, 1, black);
         p.fill(nan, 0, red, black);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture;
    c.draw(picture);
    // Taking the damage also resets it, so the second call below must find nothing.
    EXPECT_EQ(picture.take_damage(), c.expected);
    EXPECT_TRUE(picture.take_damage().empty()) << "forgotten after the call";
  }
}

TEST(PictureDamage, CoversEveryChangedPixel) {
  Picture picture;
  picture.line(3, 400, 600, 12, black);
  picture.ellipse(50, 60, 30, 0.3f, red);
  picture.fill(50, 60, blue, black);
  const PixelRect damage = picture.take_damage();
  // None of the drawing used white, so the pixels that are not white are the changed ones. The
  // check goes one way only: the damage may be larger than needed, but not smaller.
  for (const auto& [x, y] : painted(picture)) {
    ASSERT_TRUE(x >= damage.x0 && x < damage.x1 && y >= damage.y0 && y < damage.y1)
        << x << "," << y;
  }
}

}  // namespace
}  // namespace kuimaru::console
