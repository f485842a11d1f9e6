/*
 * Checks the opening's list of operations in two ways: entry by entry in printed form, and by what
 * a console holds once it has performed them. The list runs from start-up and welcome through four
 * rounds of frame start and figure to the banner and the badge, so the sizes of the expected
 * tables double as offsets into it. The screen tests share a fixture that performs the complete
 * list first and then read its pixels, text cells and state. The welcome is cleared long before
 * the end, so its test performs the list in two cuts on one console.
 */
#include "opening/opening_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// The value the banner gives to palette entry 1. The figure leaves 113, 202, 23 there, so what is
// drawn in colour 1 after it is grey only because the banner sets the entry first.
constexpr Rgb grey{150, 150, 150};
// Entry 2 is not redefined in the opening, so its default holds for the banner's shadow and for
// the badge's filling.
constexpr Rgb shadow = console::default_palette[2];

// An operation in its printed form; a text without the state it is printed in.
std::string spelled(const console::Operation& operation) {
  // Colour and cell come from separate color and locate operations, which the expected tables list
  // as entries of their own.
  if (const auto* print = std::get_if<console::Print>(&operation)) {
    return "print \"" + std::string(print->text) + "\"";
  }
  return console::describe(operation, console::ConsoleState{});
}

// The range is cut at the end of the list, and a start past the end gives an empty result. A list
// that is too short therefore fails the comparison instead of being read out of bounds.
std::vector<std::string> spelled(const Operations& ops, std::size_t first, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = first; i < std::min(ops.size(), first + count); ++i) {
    out.push_back(spelled(ops[i]));
  }
  return out;
}

// --- The operations -------------------------------------------------------------------------

const std::vector<std::string> start_up_and_welcome{
    "color 0 15 -",
    "cls 0",
    "console 0 24",
    "window 0 0 639 431",
    "cls 4",
    "color 2 - -",
    "locate 35 7",
    "print \"杭丸体験版 \"",
    "color 0 - -",
    "locate 24 15",
    "print \"杭丸が登場します拍手でお迎え下さい\"",
    "wait 200",
    "cls 4",
    "color 0 15 -",
};

// The pause stands before the clearing, so from the second frame on the previous figure stays in
// view while it lasts.
const std::vector<std::string> frame_start{
    "wait 30", "cls 0", "window 0 0 639 431", "color 0 15 -", "cls 4",
};

struct FrameCase {
  int PX, PY;
  const char* first_segment;  // the cap peak's first line on the screen
};

// Each origin lies four pixels left of and above the one before. The segment runs from offset
// (14,26) to (21,24) in all four: 531 + 14 = 545 and 281 + 26 = 307 in the first.
constexpr FrameCase frames[]{
    {531, 281, "line 545 307 552 305 0"},
    {527, 277, "line 541 303 548 301 0"},
    {523, 273, "line 537 299 544 297 0"},
    {519, 269, "line 533 295 540 293 0"},
};

// Entries 0 to 9 are the palette entry, the box and its shadow, 10 to 18 the banner's captions,
// and 19 onwards the badge. The placement test cuts out the captions by these positions, so an
// entry added before them shifts its slice.
const std::vector<std::string> banner_and_badge{
    "palette 1 150 150 150",
    "box 112 12 340 76 1",
    "line 113 77 341 77 2",
    "line 114 78 342 78 2",
    "line 115 79 343 79 2",
    "line 116 80 344 80 2",
    "line 341 13 341 77 2",
    "line 342 14 342 78 2",
    "line 343 15 343 79 2",
    "line 344 16 344 80 2",
    "color 10 - -",
    "locate 22 1",
    "print \"体　験　版\"",
    "color 1 - -",
    "locate 16 3",
    "print \"測量計算ｿﾌﾄ　  　　Ver2.1\"",
    "color 3 - -",
    "locate 27 3",
    "print \"【杭丸】\"",
    "line 524 414 611 414 1",
    "line 611 394 611 414 1",
    "line 525 415 612 415 1",
    "line 612 395 612 415 1",
    "line 526 416 613 416 1",
    "line 613 396 613 416 1",
    "boxf 524 394 611 414 2",
    "color 7 - 4",
    "locate 66 22",
    "print \" 杭丸登場！\"",
};

// One size serves for all four frames, which holds as long as the number of operations does not
// depend on the origin.
std::size_t figure_size() {
  return mascot_figure(0, 0).size();
}

TEST(OpeningOperations, BeginWithTheStartUpSettingsAndTheWelcome) {
  EXPECT_EQ(spelled(opening_screens(), 0, start_up_and_welcome.size()), start_up_and_welcome);
}

TEST(OpeningOperations, EnterTheMascotInFourFrames) {
  const Operations ops = opening_screens();
  // Moves on by a frame start and then by a figure, so after each round it stands on the next
  // pause or, after the fourth, on the banner.
  std::size_t at = start_up_and_welcome.size();
  for (const auto& frame : frames) {
    SCOPED_TRACE("origin " + std::to_string(frame.PX) + "," + std::to_string(frame.PY));
    EXPECT_EQ(spelled(ops, at, frame_start.size()), frame_start);
    at += frame_start.size();
    ASSERT_LT(at, ops.size());
    // The literal fixes the place on the screen independently of mascot_figure, which supplies the
    // expected values for the rest of the figure.
    EXPECT_EQ(spelled(ops[at]), frame.first_segment);
    const Operations figure = mascot_figure(frame.PX, frame.PY);
    EXPECT_EQ(spelled(ops, at, figure.size()), spelled(figure, 0, figure.size()));
    at += figure.size();
  }
  // The last figure stays: no pause, the banner follows at once.
  ASSERT_LT(at, ops.size());
  EXPECT_EQ(spelled(ops[at]), banner_and_badge.front());
}

TEST(OpeningOperations, EndWithTheBannerAndTheBadge) {
  const Operations ops = opening_screens();
  // With n operations in a figure this is 14 + 4 * (5 + n) + 29. An exact length leaves no room
  // for extra operations between the parts, and it keeps the unsigned subtraction below from
  // wrapping.
  ASSERT_EQ(ops.size(), start_up_and_welcome.size() + 4 * (frame_start.size() + figure_size()) +
                            banner_and_badge.size());
  EXPECT_EQ(spelled(ops, ops.size() - banner_and_badge.size(), banner_and_badge.size()),
            banner_and_badge);
}

// Box and shadow follow the banner's placement; the captions stay on their cells.
TEST(TitleBannerOperations, FollowItsPlacement) {
  // The right side is 10 + 30 = 40 and the bottom 20 + 64 = 84; the opening's banner has the same
  // height, 12 to 76. Shadow line k lies k pixels further right and down, so the first runs from
  // (11,85) to (41,85).
  const Operations ops = title_banner(10, 20, 30);
  const std::vector<std::string> box_and_shadow{
      "palette 1 150 150 150", "box 10 20 40 84 1",  "line 11 85 41 85 2", "line 12 86 42 86 2",
      "line 13 87 43 87 2",    "line 14 88 44 88 2", "line 41 21 41 85 2", "line 42 22 42 86 2",
      "line 43 23 43 87 2",    "line 44 24 44 88 2",
  };
  EXPECT_EQ(spelled(ops, 0, box_and_shadow.size()), box_and_shadow);
  // The count is larger than what is left and is cut to it, so an operation after the captions
  // would fail the comparison too.
  EXPECT_EQ(spelled(ops, box_and_shadow.size(), ops.size()),
            std::vector<std::string>(banner_and_badge.begin() + 10, banner_and_badge.begin() + 19));
}

// --- The screen -------------------------------------------------------------------------------

struct Area {
  // All four sides belong to the area. The mascot's is the figure's extent at the last origin: 519
  // + 14 = 533 to 519 + 82 = 601 across, 269 + 5 = 274 to 269 + 125 = 394 down.
  int left, top, right, bottom;
  bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

// What the opening leaves: the mascot, the banner with its shadow and the badge with its.
constexpr Area mascot_area{533, 274, 601, 394};
// The box ends at 340 and 76; four shadow lines add four pixels to the right and below.
constexpr Area banner_area{112, 12, 344, 80};
// The filled box ends at 611 and 414; its shadow reaches two pixels further.
constexpr Area badge_area{524, 394, 613, 416};

class OpeningScreen : public ::testing::Test {
 protected:
  void SetUp() override { kuimaru::testing::render(console, opening_screens()); }
  Rgb pixel(int x, int y) const { return console.picture().pixel(x, y); }

  // The extent of the black pixels reached from (x, y) by an eight-neighbour walk.
  Area black_around(int x0, int y0) const {
    // If the start is not black, this single point is returned, which cannot equal an eye's
    // extent.
    Area reached{x0, y0, x0, y0};
    std::vector<std::pair<int, int>> todo{{x0, y0}};
    std::vector<bool> seen(console::picture_width * console::picture_height);
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      // Neighbours are pushed unchecked, so this test must come before the index into seen and the
      // pixel read.
      if (x < 0 || y < 0 || x >= console::picture_width || y >= console::picture_height) continue;
      // A pixel can be pushed by several neighbours and is pushed again by itself; the mark lets
      // it count once and makes the walk end.
      if (seen[y * console::picture_width + x] || pixel(x, y) != console::black) continue;
      seen[y * console::picture_width + x] = true;
      reached = {std::min(reached.left, x), std::min(reached.top, y), std::max(reached.right, x),
                 std::max(reached.bottom, y)};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) todo.emplace_back(x + dx, y + dy);
      }
    }
    return reached;
  }

  Console console;
};

TEST_F(OpeningScreen, IsWhiteOutsideTheMascotBannerAndBadge) {
  int stray = 0;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) {
      if (mascot_area.contains(x, y) || banner_area.contains(x, y) || badge_area.contains(x, y)) {
        continue;
      }
      // The counter moves only for a pixel that is not white. The first five are reported singly,
      // so a flooded screen does not bury the total.
      if (pixel(x, y) != console::white && ++stray <= 5) {
        ADD_FAILURE() << "(" << x << "," << y << ") is not white";
      }
    }
  }
  EXPECT_EQ(stray, 0);
}

// A grey outline on white, then a four-pixel shadow that steps one pixel right and down with
// every line.
TEST_F(OpeningScreen, BannerIsAGreyOutlineWithAFourPixelShadow) {
  // The four corners and the middles of the sides: (112 + 340) / 2 = 226 and (12 + 76) / 2 = 44.
  for (const auto& [x, y] : {std::pair{112, 12},
                             {340, 12},
                             {112, 76},
                             {340, 76},
                             {226, 12},
                             {226, 76},
                             {112, 44},
                             {340, 44}}) {
    EXPECT_EQ(pixel(x, y), grey) << "box at (" << x << "," << y << ")";
  }
  for (const auto& [x, y] : {std::pair{113, 13}, {226, 44}, {339, 75}}) {
    EXPECT_EQ(pixel(x, y), console::white) << "inside at (" << x << "," << y << ")";
  }
  // For k = 2 the lower line runs from (114,78) to (342,78) and the right one from (342,14) to
  // (342,78). The pixels just before their starts, (113,78) and (342,13), must be white, which
  // proves the stepped ends.
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("shadow line " + std::to_string(k));
    for (int x = 112 + k; x <= 340 + k; ++x) EXPECT_EQ(pixel(x, 76 + k), shadow) << "x " << x;
    for (int y = 12 + k; y <= 76 + k; ++y) EXPECT_EQ(pixel(340 + k, y), shadow) << "y " << y;
    EXPECT_EQ(pixel(111 + k, 76 + k), console::white);
    EXPECT_EQ(pixel(340 + k, 11 + k), console::white);
  }
}

// The filled box covers the first shadow lines; two grey pixels of shadow stay visible.
TEST_F(OpeningScreen, BadgeIsAFilledBoxWithATwoPixelGreyShadow) {
  // The caption printed on the badge does not appear here, as the picture holds the graphics and
  // the text is read separately. The assertion stops at the first wrong pixel out of 88 * 21.
  for (int y = 394; y <= 414; ++y) {
    for (int x = 524; x <= 611; ++x) ASSERT_EQ(pixel(x, y), shadow) << x << "," << y;
  }
  for (int x = 525; x <= 612; ++x) EXPECT_EQ(pixel(x, 415), grey) << "x " << x;
  for (int x = 526; x <= 613; ++x) EXPECT_EQ(pixel(x, 416), grey) << "x " << x;
  for (int y = 395; y <= 415; ++y) EXPECT_EQ(pixel(612, y), grey) << "y " << y;
  for (int y = 396; y <= 416; ++y) EXPECT_EQ(pixel(613, y), grey) << "y " << y;
  // The shadow is shifted by one and two pixels, so the pixels just before its lines' starts stay
  // white.
  for (const auto& [x, y] : {std::pair{524, 415}, {525, 416}, {612, 394}, {613, 395}}) {
    EXPECT_EQ(pixel(x, y), console::white) << "(" << x << "," << y << ")";
  }
}

// Columns are inclusive and a full-width character takes two: five of them from column 22 end at
// 31. The program line is printed once with eight blank columns, 27 to 34, which the name then
// fills; so it makes two entries here, the second from column 35.
struct CaptionCase {
  int row, first, last;
  const char* text;
  Rgb colour;
  int text_mode;
};

// clang-format off
const CaptionCase captions[]{
    {1,  22, 31, "体　験　版",   console::default_palette[10], 0},
    {3,  16, 26, "測量計算ｿﾌﾄ", grey,                          0},
    {3,  27, 34, "【杭丸】",     console::default_palette[3],  0},
    {3,  35, 40, "Ver2.1",      grey,                          0},
    {22, 66, 76, " 杭丸登場！",  console::default_palette[7],  4},
};
// clang-format on

TEST_F(OpeningScreen, CaptionsStandOnTheirCells) {
  const auto& text = console.text();
  for (const auto& caption : captions) {
    SCOPED_TRACE(caption.text);
    EXPECT_EQ(text.row_text(caption.row, caption.first, caption.last), caption.text);
    for (int column = caption.first; column <= caption.last; ++column) {
      EXPECT_EQ(text.cell(column, caption.row).colour, caption.colour) << "column " << column;
      EXPECT_EQ(text.cell(column, caption.row).text_mode, caption.text_mode) << "column " << column;
    }
  }
  EXPECT_EQ(text.row_text(3, 16, 40), "測量計算ｿﾌﾄ【杭丸】Ver2.1");
  // The exclamation mark takes columns 75 and 76, four pixels past the badge box.
  EXPECT_EQ(text.cell(76, 22).part, console::CellPart::Trail);
  // The second cell of a full-width character answers with the whole character, not with a blank.
  EXPECT_EQ(text.cell(76, 22).character(), U'！');
  EXPECT_EQ(text.cell(77, 22).character(), U' ');
}

// Only the banner's and the badge's captions are left; the welcome is gone.
TEST_F(OpeningScreen, LeavesNoOtherText) {
  const auto& text = console.text();
  for (int row = 0; row < console::text_rows; ++row) {
    for (int column = 0; column < console::text_columns; ++column) {
      const bool caption = std::any_of(std::begin(captions), std::end(captions), [&](auto& c) {
        return c.row == row && c.first <= column && column <= c.last;
      });
      if (!caption) {
        EXPECT_EQ(text.cell(column, row).character(), U' ') << column << "," << row;
      }
    }
  }
}

TEST_F(OpeningScreen, HandsOverInForegroundSevenTextModeFourAndGrey) {
  const auto& state = console.state();
  // Foreground and text mode come from the badge's colour operation. It leaves the background out,
  // so the 15 of the last frame start still holds.
  EXPECT_EQ(state.foreground, 7);
  EXPECT_EQ(state.background, 15);
  EXPECT_EQ(state.text_mode, 4);
  for (std::size_t i = 0; i < state.palette.size(); ++i) {
    EXPECT_EQ(state.palette[i], i == 1 ? grey : console::default_palette[i]) << "entry " << i;
  }
  EXPECT_EQ(state.text_window.first_row, 0);
  EXPECT_EQ(state.text_window.rows, 24);
  EXPECT_EQ(spelled(state.coordinate_window), "window 0 0 639 431");
}

struct TwinkleCase {
  int x, y;
  Area eye;  // the eye's outline on the screen
};

// The figure's last origin decides these outlines: offsets 51 to 58 and 57 to 68 become 519 + 51 =
// 570 to 577 and 269 + 57 = 326 to 337. Another last origin would move the eyes away from the
// points.
constexpr TwinkleCase twinkle_points[]{
    {574, 333, {570, 326, 577, 337}},  // eye at the right
    {555, 330, {551, 323, 558, 334}},  // eye at the left
};

// The main menu's twinkle draws discs of radius 2 at two fixed points; they fall into the black
// of the eyes: the black area around each point is that eye's outline with its filling.
TEST_F(OpeningScreen, TwinklePointsLieInsideTheEyes) {
  for (const auto& point : twinkle_points) {
    SCOPED_TRACE("point " + std::to_string(point.x) + "," + std::to_string(point.y));
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        // Keeps 13 of the 25 pixels: (2,0) gives 4 and stays, (2,1) gives 5 and is left out.
        if (dx * dx + dy * dy > 4) continue;
        EXPECT_EQ(pixel(point.x + dx, point.y + dy), console::black) << dx << "," << dy;
      }
    }
    // Equal extents also show that the eye touches no other black, such as the brow above it.
    const Area reached = black_around(point.x, point.y);
    EXPECT_EQ(reached.left, point.eye.left);
    EXPECT_EQ(reached.top, point.eye.top);
    EXPECT_EQ(reached.right, point.eye.right);
    EXPECT_EQ(reached.bottom, point.eye.bottom);
  }
}

// The welcome captions show during the pause of 200 and are gone once the first frame has
// cleared the screen, before its figure is drawn.
TEST(OpeningWelcome, ShowsDuringItsPauseAndIsGoneBeforeTheFirstFigure) {
  const Operations ops = opening_screens();
  const auto welcome_pause = std::find_if(
      ops.begin(), ops.end(), [](auto& o) { return std::holds_alternative<console::Pause>(o); });
  ASSERT_NE(welcome_pause, ops.end());
  Console c;
  // The cut includes the pause, so the console stands as it does while the captions are to be
  // read.
  kuimaru::testing::render(c, Operations(ops.begin(), welcome_pause + 1));
  EXPECT_EQ(c.text().row_text(7, 35, 45), "杭丸体験版 ");
  EXPECT_EQ(c.text().cell(35, 7).colour, console::default_palette[2]);
  EXPECT_EQ(c.text().row_text(15, 24, 57), "杭丸が登場します拍手でお迎え下さい");
  EXPECT_EQ(c.text().cell(57, 15).colour, console::black);

  // The first line in the list is the cap peak of the first figure. The second cut thus holds the
  // welcome's closing clear and colours and one frame start, and continues on the same console.
  const auto first_figure = std::find_if(
      ops.begin(), ops.end(), [](auto& o) { return std::holds_alternative<console::Line>(o); });
  kuimaru::testing::render(c, Operations(welcome_pause + 1, first_figure));
  for (const int row : {7, 15}) {
    for (int column = 0; column < console::text_columns; ++column) {
      EXPECT_EQ(c.text().cell(column, row).character(), U' ') << column << "," << row;
    }
  }
}

}  // namespace
}  // namespace kuimaru::opening
