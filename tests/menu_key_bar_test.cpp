/*
 * These tests pin the main menu's key bar in its three pieces: the caps with the blanked row 23,
 * the texts, and the eye twinkle. Some compare the operation lists as text, which fixes their
 * order; the others render them on a Screen and read back pixels, cells and colour state. A Screen
 * keeps its state from one render to the next, so the order of the calls matters: the caps print
 * their blanks in the state the board leaves, and the texts start in the state the caps leave.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/operation_text.hpp"
#include "console/text_layer.hpp"
#include "menu/key_bar.hpp"
#include "tests/menu_screen.hpp"

namespace kuimaru::menu {
namespace {

using console::Rgb;

using testing::described;

// ---- KeyCap ------------------------------------------------------------------------------

TEST(KeyCap, DrawsFaceWhiteAreaOutlineThenBottomAndRightBevel) {
  // The order matters because later operations paint over earlier ones: the outline takes the
  // white area's left column, x 190, and its top and bottom rows. Each bevel line starts one pixel
  // further along than the one before, which gives the slanted corners checked pixel by pixel
  // below.
  EXPECT_EQ(described(key_cap(2, 14, 16)), (std::vector<std::string>{
                                               "boxf 190 412 268 429 14",
                                               "boxf 190 412 208 429 15",
                                               "box 190 412 268 429 1",
                                               "line 190 429 268 429 1",
                                               "line 191 430 268 430 1",
                                               "line 192 431 268 431 1",
                                               "line 268 412 268 431 1",
                                               "line 269 413 269 431 1",
                                               "line 270 414 270 431 1",
                                           }));
}

// The x positions that differ from cap to cap: the outline's left edge, the last column of the
// white area and the outline's right edge, all inclusive.
struct CapColumns {
  int i;
  int left, white_to, right;
};

// The caps stand 88 pixels apart from x 14, with the white area ending 18 and the outline 78
// further right. Cap 2: 14 + 2 * 88 = 190, then 208 and 268.
constexpr CapColumns cap_columns[] = {
    {0, 14, 32, 92}, {1, 102, 120, 180}, {2, 190, 208, 268}, {3, 278, 296, 356}, {4, 366, 384, 444},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CapColumns. Failure messages then name the cap instead of dumping the struct's bytes.
void PrintTo(const CapColumns& cap, std::ostream* out) {
  *out << "cap " << cap.i;
}

// The edge of the cap that a pixel's dx counts from, so that one table of pixels serves all five
// caps.
enum class From { Left, WhiteTo, Right };

// Only x is relative; y is a screen row, since all caps share the same rows. For cap 0, WhiteTo
// with dx 1 is x 33, the first column of the face.
struct CapPixel {
  From from;
  int dx, y;
  int colour;  // 15 white area, 14 face, 1 outline and bevel, 0 the black ground
  const char* what;
};

// clang-format off
constexpr CapPixel cap_pixels[] = {
    {From::Left,     5, 420, 15, "white area"},
    {From::Left,     1, 413, 15, "white area's top left"},
    {From::WhiteTo,  0, 428, 15, "white area's right end"},
    {From::WhiteTo,  1, 420, 14, "face just right of the white area"},
    {From::Right,   -1, 428, 14, "face's bottom right"},
    {From::Left,     0, 420,  1, "outline, left"},
    {From::Left,     5, 412,  1, "outline, top"},
    {From::Right,    0, 412,  1, "outline, top right"},
    {From::Left,     0, 429,  1, "outline and bevel, bottom"},
    {From::Left,     0, 430,  0, "second bottom bevel line starts one further right"},
    {From::Left,     1, 430,  1, "second bottom bevel line"},
    {From::Left,     1, 431,  0, "third bottom bevel line starts two further right"},
    {From::Left,     2, 431,  1, "third bottom bevel line"},
    {From::Right,    0, 431,  1, "bevel's corner on the bottom row"},
    {From::Right,    1, 412,  0, "second right bevel line starts one lower"},
    {From::Right,    1, 413,  1, "second right bevel line"},
    {From::Right,    1, 431,  1, "second right bevel line reaches y 431"},
    {From::Right,    2, 413,  0, "third right bevel line starts two lower"},
    {From::Right,    2, 414,  1, "third right bevel line"},
    {From::Right,    2, 431,  1, "third right bevel line reaches y 431"},
    {From::Right,    3, 420,  0, "beyond the bevel"},
    {From::Left,    -1, 420,  0, "left of the cap"},
    {From::Left,     5, 411,  0, "above the cap"},
};
// clang-format on

class KeyCapPixels : public ::testing::TestWithParam<CapColumns> {};

// On a black ground, so that the white area shows.
TEST_P(KeyCapPixels, WhiteAreaOutlineAndBevel) {
  const CapColumns cap = GetParam();
  Screen s;
  // Only the background is set here; the nullopt fields leave the foreground and the text mode as
  // they are. It has to come before the Clear, which fills with it.
  s.render({console::Colours{std::nullopt, 0, std::nullopt}, console::Clear{4}});
  s.render(key_cap(cap.i, 14, 16));
  for (const CapPixel& p : cap_pixels) {
    // Picks the column to count from: for cap 2, Right with dx 2 gives 268 + 2 = 270, the last
    // bevel column.
    const int base = p.from == From::Left      ? cap.left
                     : p.from == From::WhiteTo ? cap.white_to
                                               : cap.right;
    EXPECT_EQ(s.pixel(base + p.dx, p.y), colour(p.colour))
        << p.what << " (" << base + p.dx << "," << p.y << ")";
  }
}

// Caps count from 0 but the keys from 1, so cap 0 runs as the test F1.
INSTANTIATE_TEST_SUITE_P(Caps, KeyCapPixels, ::testing::ValuesIn(cap_columns),
                         [](const auto& info) { return "F" + std::to_string(info.param.i + 1); });

// A click finds a cap wherever the cap has a pixel of its own: the area is the bounding box of
// what KeyCap draws on an empty screen.
TEST(KeyCap, ItsAreaIsWhereItsPixelsAre) {
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("cap " + std::to_string(i));
    Screen s;
    s.render(key_cap(i));
    // Starts out empty and grows with each pixel found.
    console::PixelRect drawn;
    for (int y = 0; y < console::picture_height; ++y) {
      for (int x = 0; x < console::picture_width; ++x) {
        // The rectangle's right and bottom are exclusive, hence the + 1. Cap 0 has pixels from x
        // 14 to 94 and y 412 to 431, which gives 14, 412, 95, 432. The white area cannot be told
        // from the ground here, but the outline encloses it, so the bounds come out the same.
        if (s.pixel(x, y) != console::white) drawn.include({x, y, x + 1, y + 1});
      }
    }
    EXPECT_EQ(key_cap_area(i), drawn);
  }
  // The number paired with each area is the key's, one more than the cap's index.
  EXPECT_EQ(key_cap_areas(2),
            (std::vector<console::KeyCapArea>{{key_cap_area(0), 1}, {key_cap_area(1), 2}}));
}

// ---- Piece 1: row 23 and the caps --------------------------------------------------------

TEST(KeyBarCaps, BlanksRow23InTheBoardsStateThenColour0Mode4ThenCaps0To3) {
  const console::Operations caps = key_bar_caps();
  // Three leading operations (Locate, Print, Colours), then nine for each of the four caps. It is
  // an ASSERT because the indexing below needs the elements to exist.
  ASSERT_EQ(caps.size(), 3u + 4 * 9);
  const auto* locate = std::get_if<console::Locate>(&caps[0]);
  ASSERT_NE(locate, nullptr);
  EXPECT_EQ(locate->column, 0);
  EXPECT_EQ(locate->row, 23);
  const auto* blanks = std::get_if<console::Print>(&caps[1]);
  ASSERT_NE(blanks, nullptr);
  // 53 blanks from column 0 end at column 52.
  EXPECT_EQ(blanks->text, std::string(53, ' '));
  // The dash stands for a field left unchanged, here the background.
  EXPECT_EQ(console::describe(caps[2], {}), "color 0 - 4");
  console::Operations expected_caps;
  for (int i = 0; i < 4; ++i) console::append(expected_caps, key_cap(i, 14, 16));
  EXPECT_EQ(described(console::Operations(caps.begin() + 3, caps.end())), described(expected_caps));
}

TEST(KeyBarCaps, BlanksArePrintedInColour1Mode0AndColour0Mode4Follows) {
  Screen s;
  // The board has to come first: the caps set no colour before their blanks, which therefore take
  // the board's colour 1 and mode 0.
  s.render(menu_board());
  s.render(key_bar_caps());
  EXPECT_EQ(s.c.text().row_text(23), std::string(80, ' '));
  for (int column = 0; column <= 52; ++column) {
    EXPECT_EQ(s.c.text().cell(column, 23).colour, grey) << column;
    EXPECT_EQ(s.c.text().cell(column, 23).text_mode, 0) << column;
  }
  EXPECT_EQ(s.c.state().foreground, 0);
  EXPECT_EQ(s.c.state().text_mode, 4);
}

// A category's key bar leaves "F5初期画面" at columns 46 to 55; the blanks reach column 52.
TEST(KeyBarCaps, LeaveTheLastCharacterOfACategorysF5Caption) {
  // The category's captions are printed in colour 0 and mode 4, then the board and the caps follow
  // as on a return to the main menu.
  Screen s;
  s.render({console::Colours{0, 15, 4}});
  console::Operations category_bar;
  console::text_at(category_bar, 2, 23, "F1 結合");
  console::text_at(category_bar, 46, 23, "F5初期画面");
  s.render(category_bar);
  s.render(menu_board());
  s.render(key_bar_caps());
  // The F5 caption starts at column 46 with two single-column characters, so 画 takes columns 52
  // and 53. The last blank overwrites its first half, and the orphaned second half turns into a
  // blank too, which makes 54 blanks rather than 53.
  EXPECT_EQ(s.c.text().row_text(23, 0, 53), std::string(54, ' '));
  EXPECT_EQ(s.c.text().cell(53, 23).part, console::CellPart::Single);  // 画 lost its first half
  EXPECT_EQ(s.c.text().row_text(23, 54, 55), "面");
  EXPECT_EQ(s.c.text().cell(54, 23).part, console::CellPart::Lead);
  EXPECT_EQ(s.c.text().row_text(23, 56, 79), std::string(24, ' '));
}

// ---- Piece 2: the texts ------------------------------------------------------------------

struct MainMenuText {
  // The field columns is the width on the screen, not the number of characters or bytes: a
  // full-width character counts 2, a half-width one 1. "F2 交 点" is 3 + 2 + 1 + 2 = 8.
  int column, row;
  const char* text;
  int colour, text_mode;
  int columns;
};

// clang-format off
constexpr MainMenuText main_menu_texts[] = {
    { 2, 23, "F1 ﾄﾗﾊﾞ- ",  0, 4,  9},
    {13, 23, "F2 交 点",   0, 4,  8},
    {24, 23, "F3 逆計算",  0, 4,  9},
    {35, 23, "F4 各 種",   0, 4,  8},
    {59,  1, "ご注意！",    2, 4,  8},
    {50,  2, "体験版では放射トラバ-ス\u3000 ", 12, 0, 26},
    {50,  3, "３点垂線、座標面積のみです",     12, 0, 26},
    { 7, 21, "    キ\uFF0Dボ\uFF0Dドの",         1, 0, 16},
    { 7, 22, "【Ｆ１\u3001Ｆ２\uFF0CＦ４キ\uFF0Dのいずれかを押して下さい。】          ", 1, 0, 60},
};
// clang-format on

TEST(KeyBarTexts, CaptionsNoticeAndPromptInTheirCellsColoursAndTextModes) {
  Screen s;
  s.main_menu();
  for (const MainMenuText& t : main_menu_texts) {
    SCOPED_TRACE(t.text);
    // The last column is inclusive: a text of 26 columns at column 50 ends at 75.
    const int last = t.column + t.columns - 1;
    EXPECT_EQ(console::text_columns_of(t.text), t.columns);
    EXPECT_EQ(s.c.text().row_text(t.row, t.column, last), t.text);
    for (int column = t.column; column <= last; ++column) {
      EXPECT_EQ(s.c.text().cell(column, t.row).colour, colour(t.colour)) << column;
      EXPECT_EQ(s.c.text().cell(column, t.row).text_mode, t.text_mode) << column;
    }
  }
}

// The four key captions come before any colour change, so they rely on the colour 0 and mode 4
// left by the caps. The notice's heading changes only the colour and keeps mode 4; its two lines
// switch to mode 0, which the prompt then keeps.
TEST(KeyBarTexts, ChangeTheColourStateOnlyWhereItChangesAndEndInColour0Mode4) {
  std::vector<std::string> changes;
  for (const auto& operation : key_bar_texts()) {
    if (std::holds_alternative<console::Colours>(operation))
      changes.push_back(console::describe(operation, {}));
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"color 2 - -", "color 12 - 0", "color 1 - -",
                                               "color 0 - 4"}));
  Screen s;
  s.main_menu();
  EXPECT_EQ(s.c.state().foreground, 0);
  EXPECT_EQ(s.c.state().text_mode, 4);
}

TEST(KeyBarTexts, EveryTextIsALocateThenAPrint) {
  EXPECT_EQ(count_located_texts(key_bar_caps()), 1);
  // Four key captions, three lines of notice and two of prompt.
  EXPECT_EQ(count_located_texts(key_bar_texts()), 9);
}

// The prompt's second line with its ten blanks replaces row 22 from column 7 to 66, whatever a
// category's prompt left there.
TEST(KeyBarTexts, PromptsSecondLineReachesColumn66) {
  // Filling the row with x shows exactly which cells the prompt overwrites: columns 0 to 6 and 67
  // to 79 must keep theirs.
  Screen s;
  const std::string xs(80, 'x');
  console::Operations leftover;
  console::text_at(leftover, 0, 22, xs);
  s.render(leftover);
  s.main_menu();
  EXPECT_EQ(s.c.text().row_text(22, 0, 6), "xxxxxxx");
  EXPECT_EQ(s.c.text().row_text(22, 57, 66), std::string(10, ' '));
  EXPECT_EQ(s.c.text().cell(66, 22).colour, grey);
  EXPECT_EQ(s.c.text().row_text(22, 67, 79), std::string(13, 'x'));
}

// ---- Piece 3: the eye twinkle ------------------------------------------------------------

TEST(EyeTwinkle, WhiteDiscsPauseBlackDiscsPause) {
  // The black discs have radius 2 against the white ones' 1, so they cover them completely and no
  // white rim is left.
  EXPECT_EQ(described(eye_twinkle_cycle()),
            (std::vector<std::string>{"disc 574 333 1 15", "disc 555 330 1 15", "wait 10",
                                      "disc 574 333 2 0", "disc 555 330 2 0", "wait 10"}));
}

// On the main menu, with a coloured ground under the eyes so that both phases show: the discs
// are all that changes.
TEST(EyeTwinkle, ChangesOnlyThePixelsOfItsDiscs) {
  Screen s;
  // Painted before the menu, which must leave this area alone. On the plain white ground the white
  // discs could not be seen.
  s.render({console::FilledBox{540, 315, 600, 350, 6}});
  s.main_menu();
  // Stored row by row, so pixel x, y is at y * picture_width + x in the comparison below.
  std::vector<Rgb> before;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) before.push_back(s.pixel(x, y));
  }
  const auto all_text = [&] {
    std::string all;
    for (int row = 0; row < console::text_rows; ++row) all += s.c.text().row_text(row);
    return all;
  };
  const std::string text_before = all_text();
  const console::ConsoleState state_before = s.c.state();

  const console::Operations cycle = eye_twinkle_cycle();
  // The first three operations are the white phase with its pause. Pixel 576, two to the right of
  // the centre, still shows the ground because the white disc has radius 1.
  s.render(console::Operations(cycle.begin(), cycle.begin() + 3));
  EXPECT_EQ(s.pixel(574, 333), console::white);
  EXPECT_EQ(s.pixel(555, 330), console::white);
  EXPECT_EQ(s.pixel(576, 333), colour(6));
  // The black phase reaches pixel 576 but not 577.
  s.render(console::Operations(cycle.begin() + 3, cycle.end()));
  EXPECT_EQ(s.pixel(574, 333), console::black);
  EXPECT_EQ(s.pixel(576, 333), console::black);
  EXPECT_EQ(s.pixel(555, 332), console::black);
  EXPECT_EQ(s.pixel(577, 333), colour(6));

  const auto near_an_eye = [](int x, int y) {
    // Half a pixel more than the radius of 2 allows for the rounding of the disc's edge: an offset
    // of 2, 1 lies 2.24 away and passes, 2, 2 lies 2.83 away and fails.
    return std::hypot(x - 574, y - 333) <= 2.5 || std::hypot(x - 555, y - 330) <= 2.5;
  };
  int changed = 0;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) {
      if (s.pixel(x, y) != before[y * console::picture_width + x]) {
        ++changed;
        EXPECT_TRUE(near_an_eye(x, y)) << x << "," << y;
      }
    }
  }
  // Without this the loop above would also pass if the cycle drew nothing.
  EXPECT_GT(changed, 0);
  EXPECT_EQ(all_text(), text_before);
  // The discs carry their own colours, so drawing them must leave the foreground and text mode for
  // later texts as they were.
  EXPECT_EQ(s.c.state().foreground, state_before.foreground);
  EXPECT_EQ(s.c.state().text_mode, state_before.text_mode);
}

}  // namespace
}  // namespace kuimaru::menu
