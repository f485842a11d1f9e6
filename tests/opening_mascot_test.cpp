#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/operation_text.hpp"
#include "opening/mascot_figure.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::opening {
namespace {

using console::Console;
using console::Operations;
using console::Rgb;

struct Point {
  int x, y;
};

// The figure's extent in offsets from its origin.
constexpr int figure_left = 14, figure_right = 82, figure_top = 5, figure_bottom = 125;

constexpr Rgb cap_and_jacket{70, 15, 150};
constexpr Rgb skin{222, 255, 173};
constexpr Rgb hair{33, 148, 0};
constexpr Rgb shoes{33, 64, 0};
constexpr Rgb tie{11, 230, 9};
constexpr Rgb nose{113, 202, 23};
constexpr Rgb trousers = console::default_palette[10];
constexpr Rgb mouth_and_pole = console::default_palette[5];

// --- The operations -------------------------------------------------------------------------

// One step of the drawing order: an outline (its start, its number of segments and where the
// last one ends) or one operation in its printed form.
struct ExpectedStep {
  Point start{};
  int segments = 0;
  Point end{};
  const char* operation = nullptr;
};

constexpr ExpectedStep outline(Point start, int segments, Point end) {
  return {start, segments, end, nullptr};
}
constexpr ExpectedStep step(const char* operation) {
  return {{}, 0, {}, operation};
}

// clang-format off
const std::vector<ExpectedStep> drawing_order_at_zero{
    outline({14, 26}, 10, {14, 26}),  // cap peak
    outline({41, 26}, 11, {41, 26}),  // cap crown
    outline({27, 43},  8, {80, 62}),  // face
    outline({27, 43}, 17, {80, 62}),  // hairline
    step("line 49 100 49 106 0"),
    outline({38, 88}, 14, {28, 93}),  // jacket
    outline({52, 81}, 10, {52, 81}),  // tie
    outline({71, 88},  5, {71, 88}),  // hand at the right
    outline({21, 89},  3, {28, 95}),  // hand at the left
    outline({58, 57}, 10, {58, 57}),  // eye at the right, two segments without length
    outline({39, 54},  8, {39, 54}),  // eye at the left
    step("box 47 106 67 116 0"),      step("box 26 106 46 116 0"),
    step("ellipse 58 119 10 0 0.3"),  step("ellipse 34 119 10 0 0.3"),
    step("palette 1 70 15 150"),      step("paint 55 26 1"),
    step("palette 1 222 255 173"),    step("paint 55 78 1"),  step("paint 75 95 1"),
    step("paint 22 90 1"),
    step("palette 1 33 148 0"),       step("paint 25 44 1"),  step("paint 33 44 1"),
    step("paint 43 46 1"),            step("paint 52 45 1"),  step("paint 71 60 1"),
    step("palette 1 70 15 150"),      step("paint 40 85 1"),  step("paint 60 85 1"),
    step("paint 50 110 10"),          step("paint 30 110 10"),
    step("palette 1 33 64 0"),        step("paint 50 118 1"), step("paint 30 118 1"),
    step("palette 1 11 230 9"),       step("paint 46 82 1"),  step("paint 46 92 1"),
    step("paint 54 64 0"),            step("paint 35 61 0"),
    step("line 55 54 59 54 0"),       step("line 33 50 37 50 0"),
    step("palette 1 113 202 23"),
    step("line 41 66 44 66 1"),       step("line 41 67 45 67 1"),
    step("line 42 72 42 76 5"),       step("line 43 72 43 76 5"),
    step("box 71 5 74 125 0"),
    step("line 72 5 72 125 5"),       step("line 73 5 73 125 5"),
    step("boxf 72 15 73 20 15"),      step("boxf 72 35 73 40 15"),  step("boxf 72 55 73 60 15"),
    step("boxf 72 75 73 80 15"),      step("boxf 72 95 73 100 15"), step("boxf 72 115 73 120 15"),
};
// clang-format on

TEST(MascotOperations, FollowTheDrawingOrderStepByStep) {
  ASSERT_EQ(drawing_order_at_zero.size(), 56U);
  const Operations ops = mascot_figure(0, 0);
  std::size_t at = 0;
  for (std::size_t number = 0; number < drawing_order_at_zero.size(); ++number) {
    const ExpectedStep& expected = drawing_order_at_zero[number];
    SCOPED_TRACE("step " + std::to_string(number + 1));
    ASSERT_LT(at, ops.size());
    if (expected.operation) {
      EXPECT_EQ(console::describe(ops[at++], {}), expected.operation);
      continue;
    }
    // An outline: segments joined end to start, the first from the start point, all black.
    Point from = expected.start;
    for (int segment = 0; segment < expected.segments; ++segment, ++at) {
      ASSERT_LT(at, ops.size());
      const auto* line = std::get_if<console::Line>(&ops[at]);
      ASSERT_NE(line, nullptr) << console::describe(ops[at], {});
      EXPECT_EQ(line->x1, from.x);
      EXPECT_EQ(line->y1, from.y);
      EXPECT_EQ(line->colour, 0);
      from = {static_cast<int>(line->x2), static_cast<int>(line->y2)};
    }
    EXPECT_EQ(from.x, expected.end.x);
    EXPECT_EQ(from.y, expected.end.y);
  }
  EXPECT_EQ(at, ops.size()) << "operations after the last stripe";
}

// Every coordinate moves with the origin; colours, radii and palette values do not.
TEST(MascotOperations, AreTheSameAtEveryOriginShiftedByIt) {
  const Operations at_zero = mascot_figure(0, 0);
  for (const Point origin : {Point{531, 281}, Point{519, 269}, Point{-20, 400}}) {
    const Operations moved = mascot_figure(origin.x, origin.y);
    ASSERT_EQ(moved.size(), at_zero.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
      Operations shifted_back{moved[i]};
      std::visit(
          [&](auto& o) {
            if constexpr (requires { o.x1; }) {
              o.x1 -= origin.x;
              o.x2 -= origin.x;
              o.y1 -= origin.y;
              o.y2 -= origin.y;
            } else if constexpr (requires { o.x; }) {
              o.x -= origin.x;
              o.y -= origin.y;
            }
          },
          shifted_back[0]);
      EXPECT_EQ(console::describe(shifted_back[0], {}), console::describe(at_zero[i], {}))
          << "operation " << i;
    }
  }
}

// Only graphics and palette entry 1: no colours, clear, window or text operation.
TEST(MascotOperations, TouchNoSettingButPaletteEntryOne) {
  for (const auto& operation : mascot_figure(519, 269)) {
    const bool graphics = std::holds_alternative<console::Line>(operation) ||
                          std::holds_alternative<console::Box>(operation) ||
                          std::holds_alternative<console::FilledBox>(operation) ||
                          std::holds_alternative<console::Ellipse>(operation) ||
                          std::holds_alternative<console::Fill>(operation);
    const auto* entry = std::get_if<console::PaletteEntry>(&operation);
    EXPECT_TRUE(graphics || (entry && entry->index == 1)) << console::describe(operation, {});
  }
}

// --- The pixels -------------------------------------------------------------------------------

// The figure drawn onto a cleared white screen at an origin.
class MascotPicture : public ::testing::Test {
 protected:
  static constexpr Point origin{519, 269};

  void SetUp() override {
    kuimaru::testing::render(console, {console::Clear{4}});
    kuimaru::testing::render(console, mascot_figure(origin.x, origin.y));
  }
  Rgb at(int x, int y) const { return console.picture().pixel(origin.x + x, origin.y + y); }

  Console console;
};

struct RegionCase {
  const char* region;
  Point probe;  // an offset inside the region
  Rgb colour;
};

// Each region keeps the colour that its fill was given; probes are the fill seeds but where
// something drawn later lies on the seed.
// clang-format off
const RegionCase regions[]{
    {"cap crown",                  {55, 26},  cap_and_jacket},
    {"face",                       {55, 78},  skin},
    {"hand at the right",          {75, 95},  skin},
    {"hand at the left",           {22, 90},  skin},
    {"hair, first tuft",           {25, 44},  hair},
    {"hair, second tuft",          {33, 44},  hair},
    {"hair, third tuft",           {43, 46},  hair},
    {"hair, fourth tuft",          {52, 45},  hair},
    {"hair at the right, by pole", {70, 60},  hair},
    {"hair right of the pole",     {76, 62},  hair},
    {"jacket left of the tie",     {40, 85},  cap_and_jacket},
    {"jacket right of the tie",    {60, 85},  cap_and_jacket},
    {"trouser leg at the right",   {50, 110}, trousers},
    {"trouser leg at the left",    {30, 110}, trousers},
    {"shoe at the right",          {50, 118}, shoes},
    {"shoe at the left",           {30, 118}, shoes},
    {"tie, knot",                  {46, 82},  tie},
    {"tie, blade",                 {46, 92},  tie},
    {"cap peak, never filled",     {30, 30},  console::white},
    {"nose, upper line",           {41, 66},  nose},
    {"nose, upper line end",       {44, 66},  nose},
    {"nose, lower line end",       {45, 67},  nose},
    {"mouth, left column",         {42, 72},  mouth_and_pole},
    {"mouth, right column",        {43, 76},  mouth_and_pole},
    {"brow at the right",          {57, 54},  console::black},
    {"brow at the left",           {35, 50},  console::black},
    {"under the brow at the right", {56, 56}, skin},
    {"under the brow at the left", {35, 52},  skin},
    {"hand at the right, left of the pole", {70, 94}, console::black},
};
// clang-format on

TEST_F(MascotPicture, RegionsShowTheColourOfTheirFill) {
  for (const auto& region : regions) {
    const Rgb got = at(region.probe.x, region.probe.y);
    EXPECT_EQ(got, region.colour) << region.region << " at offset (" << region.probe.x << ","
                                  << region.probe.y << ") is " << int{got.red} << ","
                                  << int{got.green} << "," << int{got.blue};
  }
}

// Crossing-number test of a pixel centre against a closed polygon; a centre on an edge counts
// as inside.
bool inside(std::span<const Point> polygon, Point p) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    const long cross = long{b.x - a.x} * (p.y - a.y) - long{b.y - a.y} * (p.x - a.x);
    const bool within = std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
                        std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    if (cross == 0 && within) return true;
    if ((a.y > p.y) != (b.y > p.y) &&
        p.x < a.x + static_cast<double>(b.x - a.x) * (p.y - a.y) / (b.y - a.y)) {
      in = !in;
    }
  }
  return in;
}

// The eyes' outlines as polygons of their corner points.
constexpr std::array<Point, 8> eye_at_the_right{
    {{58, 57}, {56, 58}, {52, 59}, {51, 61}, {52, 68}, {56, 68}, {56, 65}, {58, 64}}};
constexpr std::array<Point, 8> eye_at_the_left{
    {{39, 54}, {35, 55}, {32, 58}, {32, 61}, {33, 65}, {37, 65}, {37, 62}, {39, 61}}};

TEST_F(MascotPicture, EyesAreSolidBlack) {
  for (const std::span<const Point> eye :
       {std::span<const Point>(eye_at_the_right), std::span<const Point>(eye_at_the_left)}) {
    int pixels = 0;
    for (int y = 50; y <= 70; ++y) {
      for (int x = 30; x <= 60; ++x) {
        if (!inside(eye, {x, y})) continue;
        ++pixels;
        EXPECT_EQ(at(x, y), console::black) << "offset (" << x << "," << y << ")";
      }
    }
    EXPECT_GT(pixels, 30);
  }
}

// The pole is drawn last, over the crown, the hair and the hand: a black outline at x 71 and
// 74, and a core of colour 5 with six white stripes, the core over the outline's top and
// bottom edges.
TEST_F(MascotPicture, PoleLiesOverEverythingItCrosses) {
  for (int y = figure_top; y <= figure_bottom; ++y) {
    bool stripe = false;
    for (int i = 1; i <= 11; i += 2) stripe = stripe || (5 + 10 * i <= y && y <= 10 + 10 * i);
    const Rgb core = stripe ? console::white : mouth_and_pole;
    SCOPED_TRACE("offset y " + std::to_string(y));
    EXPECT_EQ(at(71, y), console::black);
    EXPECT_EQ(at(72, y), core);
    EXPECT_EQ(at(73, y), core);
    EXPECT_EQ(at(74, y), console::black);
  }
}

// Bounding box of the pixels that are not white.
struct Bounds {
  int left = console::picture_width, top = console::picture_height, right = -1, bottom = -1;
  void include(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

Bounds drawn_bounds(const console::Picture& picture) {
  Bounds b;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) {
      if (picture.pixel(x, y) != console::white) b.include(x, y);
    }
  }
  return b;
}

struct BoundsCase {
  Point origin;
  Bounds screen;
};

// clang-format off
constexpr BoundsCase bounds_cases[]{
    {{531, 281}, {545, 286, 613, 406}},
    {{527, 277}, {541, 282, 609, 402}},
    {{523, 273}, {537, 278, 605, 398}},
    {{519, 269}, {533, 274, 601, 394}},
};
// clang-format on

TEST(MascotFigureBounds, AtTheFourOriginsOfTheEntrance) {
  for (const auto& [origin, screen] : bounds_cases) {
    Console c;
    kuimaru::testing::render(c, mascot_figure(origin.x, origin.y));
    const Bounds got = drawn_bounds(c.picture());
    SCOPED_TRACE("origin " + std::to_string(origin.x) + "," + std::to_string(origin.y));
    EXPECT_EQ(got.left, screen.left);
    EXPECT_EQ(got.top, screen.top);
    EXPECT_EQ(got.right, screen.right);
    EXPECT_EQ(got.bottom, screen.bottom);
  }
}

// Every fill stays inside the figure: a fill that leaked through a gap in an outline would
// flood the screen beyond the figure's bounds. On failure the message names the fill and the
// pixels it reached outside.
TEST(MascotFills, StayInsideTheFigure) {
  constexpr Point origin{519, 269};
  Console c;
  kuimaru::testing::render(c, {console::Clear{4}});
  for (const auto& operation : mascot_figure(origin.x, origin.y)) {
    if (!std::holds_alternative<console::Fill>(operation)) {
      c.perform(operation);
      continue;
    }
    const console::Picture before = c.picture();
    c.perform(operation);
    int changed = 0, outside = 0;
    Bounds reached;
    for (int y = 0; y < console::picture_height; ++y) {
      for (int x = 0; x < console::picture_width; ++x) {
        if (c.picture().pixel(x, y) == before.pixel(x, y)) continue;
        ++changed;
        const int dx = x - origin.x, dy = y - origin.y;
        if (dx >= figure_left && dx <= figure_right && dy >= figure_top && dy <= figure_bottom) {
          continue;
        }
        ++outside;
        reached.include(x, y);
      }
    }
    EXPECT_GT(changed, 0) << console::describe(operation, {}) << " painted nothing";
    EXPECT_EQ(outside, 0) << console::describe(operation, {}) << " changed " << changed
                          << " pixels, " << outside << " outside the figure, within x "
                          << reached.left << "-" << reached.right << " y " << reached.top << "-"
                          << reached.bottom;
  }
}

// Over a white screen in any colour state, the figure changes palette entry 1 and nothing else
// of the console's settings.
TEST(MascotSettings, OnlyPaletteEntryOneChanges) {
  Console c;
  kuimaru::testing::render(c, {console::Colours{12, 3, 4}, console::Locate{40, 20}});
  const console::ConsoleState before = c.state();
  kuimaru::testing::render(c, mascot_figure(519, 269));
  const console::ConsoleState& after = c.state();
  EXPECT_EQ(after.foreground, before.foreground);
  EXPECT_EQ(after.background, before.background);
  EXPECT_EQ(after.text_mode, before.text_mode);
  EXPECT_EQ(after.cursor_column, before.cursor_column);
  EXPECT_EQ(after.cursor_row, before.cursor_row);
  EXPECT_EQ(after.coordinate_window.x2, before.coordinate_window.x2);
  EXPECT_EQ(after.text_window.rows, before.text_window.rows);
  for (std::size_t i = 0; i < after.palette.size(); ++i) {
    EXPECT_EQ(after.palette[i], i == 1 ? nose : before.palette[i]) << "palette entry " << i;
  }
}

}  // namespace
}  // namespace kuimaru::opening
