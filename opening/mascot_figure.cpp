#include "opening/mascot_figure.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <variant>

namespace kuimaru::opening {
namespace {

using console::Box;
using console::Ellipse;
using console::Fill;
using console::FilledBox;
using console::Line;
using console::PaletteEntry;
using console::Real;
namespace palette = console::palette;

// An offset from the figure's origin.
struct Offset {
  int x, y;
};

constexpr Offset end_marker{-1, -1};

// The outlines' points in drawing order, each list closed by the end marker. The start point
// of an outline is not in its list.
// clang-format off
constexpr std::array outline_1_points{  // cap peak
    Offset{21, 24}, Offset{33, 24}, Offset{41, 26}, Offset{44, 28}, Offset{57, 37}, Offset{68, 48},
    Offset{52, 44}, Offset{27, 43}, Offset{14, 33}, Offset{14, 26}, end_marker};
constexpr std::array outline_2_points{  // cap crown
    Offset{50, 22}, Offset{60, 21}, Offset{71, 30}, Offset{79, 40}, Offset{82, 56}, Offset{80, 62},
    Offset{73, 55}, Offset{68, 48}, Offset{57, 37}, Offset{44, 28}, Offset{41, 26}, end_marker};
constexpr std::array outline_3_points{  // face: left cheek, chin, right cheek
    Offset{28, 60}, Offset{26, 66}, Offset{29, 74}, Offset{39, 81}, Offset{56, 80}, Offset{65, 78},
    Offset{71, 73}, Offset{80, 62}, end_marker};
constexpr std::array outline_4_points{  // hairline, the fringe under the cap
    Offset{24, 43}, Offset{22, 48}, Offset{32, 43}, Offset{32, 46}, Offset{36, 43}, Offset{41, 43},
    Offset{39, 50}, Offset{52, 44}, Offset{48, 50}, Offset{55, 46}, Offset{58, 50}, Offset{60, 48},
    Offset{63, 52}, Offset{69, 59}, Offset{70, 65}, Offset{74, 71}, Offset{80, 62}, end_marker};
constexpr std::array outline_5_points{  // jacket with sleeves
    Offset{28, 93}, Offset{20, 88}, Offset{33, 76}, Offset{39, 81}, Offset{56, 80}, Offset{65, 78},
    Offset{71, 88}, Offset{69, 93}, Offset{64, 93}, Offset{68, 98}, Offset{69, 106}, Offset{24, 106},
    Offset{25, 98}, Offset{28, 93}, end_marker};
constexpr std::array outline_6_points{  // tie, crossing itself between knot and blade
    Offset{44, 81}, Offset{44, 83}, Offset{55, 91}, Offset{55, 94}, Offset{51, 100}, Offset{47, 100},
    Offset{42, 94}, Offset{42, 91}, Offset{52, 83}, Offset{52, 81}, end_marker};
constexpr std::array outline_7_points{  // hand at the right, on the pole
    Offset{76, 94}, Offset{76, 96}, Offset{70, 96}, Offset{70, 93}, Offset{71, 88}, end_marker};
constexpr std::array outline_8_points{  // hand at the left, closed by the sleeve
    Offset{20, 94}, Offset{23, 96}, Offset{28, 95}, end_marker};
constexpr std::array outline_9_points{  // eye at the right
    Offset{58, 57}, Offset{56, 58}, Offset{52, 59}, Offset{51, 61}, Offset{51, 61}, Offset{52, 68},
    Offset{56, 68}, Offset{56, 65}, Offset{58, 64}, Offset{58, 57}, end_marker};
constexpr std::array outline_10_points{  // eye at the left
    Offset{35, 55}, Offset{32, 58}, Offset{32, 61}, Offset{33, 65}, Offset{37, 65}, Offset{37, 62},
    Offset{39, 61}, Offset{39, 54}, end_marker};
// clang-format on

struct OutlinePoints {
  Offset start;
  std::span<const Offset> points;
};

// clang-format off
constexpr std::array<OutlinePoints, 10> outlines{{
    {{14, 26}, outline_1_points},
    {{41, 26}, outline_2_points},
    {{27, 43}, outline_3_points},
    {{27, 43}, outline_4_points},
    {{38, 88}, outline_5_points},
    {{52, 81}, outline_6_points},
    {{71, 88}, outline_7_points},
    {{21, 89}, outline_8_points},
    {{58, 57}, outline_9_points},
    {{39, 54}, outline_10_points},
}};
// clang-format on

static_assert(std::ranges::all_of(outlines,
                                  [](const OutlinePoints& outline) {
                                    return outline.points.back().x == end_marker.x;
                                  }),
              "every outline's list ends with the end marker");

// A step that draws outline `number` (1 to 10).
struct Outline {
  int number;
};

// Every other step is a console operation with offsets for coordinates.
using MascotStep = std::variant<Outline, Line, Box, Ellipse, PaletteEntry, Fill, FilledBox>;

// The figure's drawing order. Fills are bounded by the black of steps 1 to 15; each group of
// fills takes the colour that palette entry 1 has just been given.
// clang-format off
constexpr std::array<MascotStep, 56> drawing_order{{
    Outline{1},                                        //  1 cap peak
    Outline{2},                                        //  2 cap crown
    Outline{3},                                        //  3 face
    Outline{4},                                        //  4 hairline
    Line{49, 100, 49, 106, palette::black},            //  5 the jacket's opening below the tie
    Outline{5},                                        //  6 jacket
    Outline{6},                                        //  7 tie
    Outline{7},                                        //  8 hand at the right
    Outline{8},                                        //  9 hand at the left
    Outline{9},                                        // 10 eye at the right
    Outline{10},                                       // 11 eye at the left
    Box{47, 106, 67, 116, palette::black},             // 12 trouser leg at the right
    Box{26, 106, 46, 116, palette::black},             // 13 trouser leg at the left
    Ellipse{58, 119, 10, palette::black, 0.3F},        // 14 shoe at the right
    Ellipse{34, 119, 10, palette::black, 0.3F},        // 15 shoe at the left
    PaletteEntry{palette::paint, 70, 15, 150},         // 16
    Fill{55, 26, palette::paint},                      // 17 cap crown
    PaletteEntry{palette::paint, 222, 255, 173},       // 18
    Fill{55, 78, palette::paint},                      // 19 face
    Fill{75, 95, palette::paint},                      // 20 hand at the right
    Fill{22, 90, palette::paint},                      // 21 hand at the left
    PaletteEntry{palette::paint, 33, 148, 0},          // 22
    Fill{25, 44, palette::paint},                      // 23 hair, first tuft from the left
    Fill{33, 44, palette::paint},                      // 24 hair, second tuft
    Fill{43, 46, palette::paint},                      // 25 hair, third tuft
    Fill{52, 45, palette::paint},                      // 26 hair, fourth tuft
    Fill{71, 60, palette::paint},                      // 27 hair at the right side of the face
    PaletteEntry{palette::paint, 70, 15, 150},         // 28
    Fill{40, 85, palette::paint},                      // 29 jacket, left of the tie
    Fill{60, 85, palette::paint},                      // 30 jacket, right of the tie
    Fill{50, 110, palette::light_green},               // 31 trouser leg at the right
    Fill{30, 110, palette::light_green},               // 32 trouser leg at the left
    PaletteEntry{palette::paint, 33, 64, 0},           // 33
    Fill{50, 118, palette::paint},                     // 34 shoe at the right, under the leg
    Fill{30, 118, palette::paint},                     // 35 shoe at the left
    PaletteEntry{palette::paint, 11, 230, 9},          // 36
    Fill{46, 82, palette::paint},                      // 37 tie, the knot
    Fill{46, 92, palette::paint},                      // 38 tie, the blade
    Fill{54, 64, palette::black},                      // 39 eye at the right
    Fill{35, 61, palette::black},                      // 40 eye at the left
    Line{55, 54, 59, 54, palette::black},              // 41 brow over the eye at the right
    Line{33, 50, 37, 50, palette::black},              // 42 brow over the eye at the left
    PaletteEntry{palette::paint, 113, 202, 23},        // 43
    Line{41, 66, 44, 66, palette::paint},              // 44 nose, upper line
    Line{41, 67, 45, 67, palette::paint},              // 45 nose, lower line
    Line{42, 72, 42, 76, palette::magenta},            // 46 mouth, left column
    Line{43, 72, 43, 76, palette::magenta},            // 47 mouth, right column
    Box{71, 5, 74, 125, palette::black},               // 48 pole outline
    Line{72, 5, 72, 125, palette::magenta},            // 49 pole core, left column
    Line{73, 5, 73, 125, palette::magenta},            // 50 pole core, right column
    FilledBox{72, 15, 73, 20, palette::white},         // 51 the pole's white stripes
    FilledBox{72, 35, 73, 40, palette::white},         // 52
    FilledBox{72, 55, 73, 60, palette::white},         // 53
    FilledBox{72, 75, 73, 80, palette::white},         // 54
    FilledBox{72, 95, 73, 100, palette::white},        // 55
    FilledBox{72, 115, 73, 120, palette::white},       // 56
}};
// clang-format on

// Walks the drawing order, adding the origin to every offset.
struct StepDrawer {
  console::Operations& out;
  Real PX, PY;

  // Segment by segment from the start point; a list ends at the first x of -1.
  void operator()(Outline outline) const {
    const OutlinePoints& list = outlines[static_cast<std::size_t>(outline.number - 1)];
    int Q1 = list.start.x;
    int R1 = list.start.y;
    for (std::size_t next = 0;; ++next) {
      const auto [Q, R] = list.points[next];
      if (Q == -1) return;
      out.push_back(Line{PX + Q1, PY + R1, PX + Q, PY + R, palette::black});
      Q1 = Q;
      R1 = R;
    }
  }

  void operator()(const PaletteEntry& entry) const { out.push_back(entry); }

  template <typename Shape>
  void operator()(Shape shape) const {
    if constexpr (requires { shape.x1; }) {
      shape.x1 += PX;
      shape.y1 += PY;
      shape.x2 += PX;
      shape.y2 += PY;
    } else {
      shape.x += PX;
      shape.y += PY;
    }
    out.push_back(shape);
  }
};

}  // namespace

console::Operations mascot_figure(int PX, int PY) {
  console::Operations out;
  const StepDrawer draw{out, static_cast<Real>(PX), static_cast<Real>(PY)};
  for (const MascotStep& step : drawing_order) std::visit(draw, step);
  return out;
}

}  // namespace kuimaru::opening
