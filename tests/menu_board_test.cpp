#include "menu/menu_board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/text_layer.hpp"
#include "tests/menu_screen.hpp"

namespace kuimaru::menu {
namespace {

using console::Rgb;

// ---- The tables --------------------------------------------------------------------------

TEST(CategoryTable, BoxesLineUpWithTheTextRowsOfTheirCaptions) {
  const int entries[] = {4, 4, 2, 2};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    const Category& c = category(k);
    EXPECT_EQ(c.label_top, row_pitch * c.label_row);
    EXPECT_EQ(c.first_entry_top, row_pitch * c.first_entry_row);
    EXPECT_EQ(static_cast<int>(c.entries.size()), entries[k - 1]);
    // The main line serves the entry on the label row.
    EXPECT_GE(c.label_row, c.first_entry_row);
    EXPECT_LT(c.label_row, c.first_entry_row + entries[k - 1]);
  }
}

TEST(CategoryTable, HasCategories1To4Only) {
  EXPECT_THROW(category(0), std::out_of_range);
  EXPECT_THROW(category(5), std::out_of_range);
  EXPECT_EQ(category(4).key_label, " Ｆ４ ");
}

// The boxes are sized to the captions: category 1's entries are 8 columns wide, the others 10.
TEST(CategoryTable, CaptionWidthsMatchTheirBoxes) {
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    const Category& c = category(k);
    EXPECT_EQ(console::text_columns_of(c.key_label), 6);
    const int caption_columns = console::text_columns_of(c.caption);
    EXPECT_TRUE(caption_columns == 9 || caption_columns == 10) << caption_columns;
    for (const MenuItem& item : c.entries) {
      EXPECT_EQ(console::text_columns_of(item.key_label), 6);
      // Text from x 368 (column 46) to 368 + 8 columns - 1; the box from 370 with a two-pixel
      // margin at the right.
      EXPECT_EQ(item_box_left + c.item_box_width,
                8 * item_caption_column + 8 * console::text_columns_of(item.caption) - 2);
    }
  }
  EXPECT_EQ(category(1).item_box_width, 60);
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(category(k).item_box_width, 76);
}

TEST(CategoryTable, EntryKeyLabelsCountFromFullWidthOne) {
  const char* digits[] = {"１", "２", "３", "４"};
  for (int k = 1; k <= 4; ++k) {
    const Category& c = category(k);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(c.entries[i].key_label, std::string(" Ｆ") + digits[i] + " ") << k << " " << i;
    }
  }
}

// The characters that look alike but are not: the ASCII hyphen in half-width katakana, the
// ideographic blank between two kanji, ASCII blanks only in the inverse's caption.
TEST(CategoryTable, LookAlikeCharactersAreTheRightOnes) {
  EXPECT_EQ(category(1).caption.substr(0, 3), "ﾄ");  // U+FF84, half-width
  EXPECT_NE(category(1).caption.find("ﾊﾞ-ｽ"), std::string_view::npos);
  EXPECT_EQ(category(1).entries[0].caption, " 結\u3000合 ");
  EXPECT_EQ(category(1).entries[3].caption, " 放\u3000射 ");
  EXPECT_EQ(category(3).caption, " 逆 計 算 ");
  EXPECT_EQ(category(2).caption, " 交点計算");
  EXPECT_EQ(category(2).entries[0].caption, " 2点2方向 ");  // ASCII digits
  EXPECT_EQ(category(2).entries[3].caption, " ３点垂線 ");  // full-width digit
}

// ---- The drawing order -------------------------------------------------------------------

// One letter per element of the board: K, C the filled key and caption boxes; b, B the item key
// and item ShadowBoxes; - a connector; k, c, e, i the texts of the four columns. Shadow lines
// and colour changes are left out.
// The letter of the place `at` among `letters`; '?' for a place that has none.
template <typename Place>
char letter_at(Place at,
               std::initializer_list<std::pair<std::type_identity_t<Place>, char>> letters) {
  for (const auto& [place, letter] : letters) {
    if (at == place) return letter;
  }
  return '?';
}

std::string drawing_order(const Operations& operations) {
  std::string order;
  for (const auto& operation : operations) {
    if (const auto* f = std::get_if<console::FilledBox>(&operation)) {
      order += letter_at(f->x1, {{category_key_box_left, 'K'}, {category_caption_box_left, 'C'}});
    } else if (const auto* b = std::get_if<console::Box>(&operation)) {
      order += letter_at(b->x1, {{item_key_box_left, 'b'}, {item_box_left, 'B'}});
    } else if (const auto* l = std::get_if<console::Line>(&operation)) {
      if (l->colour == 2) order += '-';
    } else if (const auto* t = std::get_if<console::Locate>(&operation)) {
      order += letter_at(t->column, {{category_key_column, 'k'},
                                     {category_caption_column, 'c'},
                                     {item_key_column, 'e'},
                                     {item_caption_column, 'i'}});
    }
  }
  return order;
}

TEST(MenuBoard, DrawsBoxesThenConnectorsThenTextsAndTheLowerKeyLabelsWithTheirBox) {
  EXPECT_EQ(drawing_order(menu_board()),
            "KCbbbbBBBB-----kceeeeiiii"  // traverse
            "KCbbbbBBBB-----kceeeeiiii"  // intersection
            "KkCbbBB---ceeii"            // inverse
            "KkCbbBB---ceeii");          // miscellaneous
}

TEST(MenuBoard, EveryTextIsALocateThenAPrint) {
  EXPECT_EQ(count_located_texts(menu_board()), 4 * 2 + 2 * 12);
}

// The rule behind the combs: a main line on the label row's middle from x 268 to 312, a spine at
// x 290 from the first entry's middle to the last's, a branch from the spine to each other
// entry; none for the entry on the label row.
TEST(MenuBoard, ConnectorsFollowTheRuleOfTheComb) {
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    const Category& c = category(k);
    const auto middle = [&](int row) { return Real(row_pitch * row + 8); };
    const int last_row = c.first_entry_row + static_cast<int>(c.entries.size()) - 1;
    std::vector<Real> branches;
    int main_lines = 0, spines = 0;
    for (const Connector& s : c.connectors) {
      if (s.x1 == 268) {
        ++main_lines;
        EXPECT_EQ(s.y1, middle(c.label_row));
        EXPECT_EQ(s.y2, middle(c.label_row));
        EXPECT_EQ(s.x2, 312);
      } else if (s.x1 == s.x2) {
        ++spines;
        EXPECT_EQ(s.x1, 290);
        EXPECT_EQ(s.y1, middle(c.first_entry_row));
        EXPECT_EQ(s.y2, middle(last_row));
      } else {
        EXPECT_EQ(s.x1, 290);
        EXPECT_EQ(s.x2, 312);
        EXPECT_EQ(s.y1, s.y2);
        branches.push_back(s.y1);
      }
    }
    EXPECT_EQ(main_lines, 1);
    EXPECT_EQ(spines, 1);
    std::vector<Real> expected;
    for (int row = c.first_entry_row; row <= last_row; ++row) {
      if (row != c.label_row) expected.push_back(middle(row));
    }
    EXPECT_EQ(branches, expected);
  }
}

TEST(MenuBoard, DrawsEachCategorysConnectorsInColour2) {
  const Operations board = menu_board();
  std::vector<Connector> drawn;
  for (const auto& operation : board) {
    if (const auto* l = std::get_if<console::Line>(&operation); l && l->colour == 2)
      drawn.push_back({l->x1, l->y1, l->x2, l->y2});
  }
  std::size_t n = 0;
  for (int k = 1; k <= 4; ++k) {
    for (const Connector& s : category(k).connectors) {
      ASSERT_LT(n, drawn.size());
      EXPECT_TRUE(drawn[n].x1 == s.x1 && drawn[n].y1 == s.y1 && drawn[n].x2 == s.x2 &&
                  drawn[n].y2 == s.y2)
          << "connector " << n;
      ++n;
    }
  }
  EXPECT_EQ(n, drawn.size());
}

// ---- The colour state --------------------------------------------------------------------

TEST(MenuBoard, EndsInColour1TextMode0) {
  Screen s;
  s.render(menu_board());
  EXPECT_EQ(s.c.state().foreground, 1);
  EXPECT_EQ(s.c.state().text_mode, 0);
}

// On a return the board follows a category menu that left another colour state; it sets its
// own, so it looks the same however it is reached.
TEST(MenuBoard, LooksTheSameWhateverColourStateItFinds) {
  Screen first, again;
  first.render({console::Colours{7, 15, 4}});
  first.render(menu_board());
  again.render({console::Colours{12, 15, 0}});
  again.render(menu_board());
  again.render({console::Colours{5, 15, 4}});
  again.render(menu_board());
  for (int row = 0; row < console::text_rows; ++row) {
    for (int column = 0; column < console::text_columns; ++column) {
      const auto& a = first.c.text().cell(column, row);
      const auto& b = again.c.text().cell(column, row);
      ASSERT_TRUE(a.character() == b.character() && a.colour == b.colour &&
                  a.text_mode == b.text_mode)
          << column << "," << row;
    }
  }
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) {
      ASSERT_EQ(first.pixel(x, y), again.pixel(x, y)) << x << "," << y;
    }
  }
}

// ---- The texts on the screen -------------------------------------------------------------

struct BoardText {
  int column, row;
  std::string_view text;
  int colour, text_mode;
};

// Where a category's texts stand on the board: the row of its key label and caption, the row
// of its first entry, and how many entries it has.
struct CategoryPlace {
  int label_row, first_entry_row;
  std::size_t entries;
};
constexpr CategoryPlace category_places[] = {{6, 5, 4}, {11, 10, 4}, {15, 15, 2}, {18, 18, 2}};

// The key labels, of the categories and of the entries alike: " Ｆ１ " to " Ｆ４ ".
constexpr std::string_view key_labels[] = {" Ｆ１ ", " Ｆ２ ", " Ｆ３ ", " Ｆ４ "};

// Every text of the board: the key labels black in mode 4 at columns 15 and 39, the category
// captions colour 7 in mode 4 at column 23, the entries' captions grey in mode 0 at column 46.
std::vector<BoardText> board_texts() {
  std::vector<BoardText> texts;
  for (int k = 1; k <= category_count; ++k) {
    const Category& c = category(k);
    const CategoryPlace& place = category_places[k - 1];
    EXPECT_EQ(c.key_label, key_labels[k - 1]) << "category " << k;
    EXPECT_EQ(c.entries.size(), place.entries) << "category " << k;
    texts.push_back({15, place.label_row, c.key_label, 0, 4});
    texts.push_back({23, place.label_row, c.caption, 7, 4});
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const int row = place.first_entry_row + static_cast<int>(i);
      EXPECT_EQ(c.entries[i].key_label, key_labels[i]) << "category " << k << " entry " << i;
      texts.push_back({39, row, c.entries[i].key_label, 0, 4});
      texts.push_back({46, row, c.entries[i].caption, 1, 0});
    }
  }
  return texts;
}

TEST(MenuBoard, HasItsFourCategoriesOfTwelveEntries) {
  ASSERT_EQ(category_count, 4);
  EXPECT_EQ(board_texts().size(), 2U * (4 + 12));
}

TEST(MenuBoard, PrintsEveryCaptionInItsCellsColourAndTextMode) {
  Screen s;
  s.render(menu_board());
  for (const BoardText& t : board_texts()) {
    SCOPED_TRACE(std::string(t.text) + " at " + std::to_string(t.column) + "," +
                 std::to_string(t.row));
    const int last = t.column + console::text_columns_of(t.text) - 1;
    EXPECT_EQ(s.c.text().row_text(t.row, t.column, last), t.text);
    for (int column = t.column; column <= last; ++column) {
      EXPECT_EQ(s.c.text().cell(column, t.row).colour, colour(t.colour)) << column;
      EXPECT_EQ(s.c.text().cell(column, t.row).text_mode, t.text_mode) << column;
    }
  }
}

// The captions above are all the board prints: every other cell stays blank.
TEST(MenuBoard, PrintsNothingBesideItsCaptions) {
  Screen s;
  s.render(menu_board());
  for (int row = 0; row < console::text_rows; ++row) {
    std::vector<std::pair<int, std::string_view>> on_row;
    for (const BoardText& t : board_texts()) {
      if (t.row == row) on_row.emplace_back(t.column, t.text);
    }
    std::sort(on_row.begin(), on_row.end());
    EXPECT_EQ(s.c.text().row_text(row), row_of(on_row, console::text_columns - 1)) << "row " << row;
  }
}

// ---- The pictures ------------------------------------------------------------------------

// What a pixel is expected to show: the outline colour 14, the shadow colour C, or untouched.
enum class Expect { Outline, Shadow, White };

struct ShadowPixel {
  int x, y;
  Expect expect;
  const char* what;
};

// shadow_box(100, 100, 46, 1, C): left 100, top 118, right 146, bottom 133.
// clang-format off
constexpr ShadowPixel shadow_box_pixels[] = {
    {100, 118, Expect::Outline, "top left corner"},
    {120, 118, Expect::Outline, "top edge"},
    {145, 118, Expect::Outline, "top edge at its right end"},
    {100, 125, Expect::Outline, "left edge"},
    {100, 132, Expect::Outline, "left edge above the bottom"},
    {146, 118, Expect::Shadow,  "top right corner: the right edge's shadow line"},
    {146, 125, Expect::Shadow,  "right edge"},
    {100, 133, Expect::Shadow,  "bottom left corner: the bottom edge's shadow line"},
    {120, 133, Expect::Shadow,  "bottom edge"},
    {101, 134, Expect::Shadow,  "second bottom line, one pixel right"},
    {147, 134, Expect::Shadow,  "second bottom line's end"},
    {102, 135, Expect::Shadow,  "third bottom line, two pixels right"},
    {148, 135, Expect::Shadow,  "third bottom line's end"},
    {147, 119, Expect::Shadow,  "second right line, one pixel down"},
    {148, 120, Expect::Shadow,  "third right line, two pixels down"},
    {148, 130, Expect::Shadow,  "third right line"},
    {100, 134, Expect::White,   "below the shadow's start"},
    {101, 135, Expect::White,   "below the shadow's start"},
    {147, 118, Expect::White,   "right of the top right corner"},
    {148, 119, Expect::White,   "right of the shadow's start"},
    {149, 125, Expect::White,   "beyond the shadow"},
    {120, 136, Expect::White,   "beyond the shadow"},
    {120, 125, Expect::White,   "inside"},
    {120, 117, Expect::White,   "above"},
    { 99, 125, Expect::White,   "left"},
};
// clang-format on

class ShadowBoxPixels : public ::testing::TestWithParam<int> {};

TEST_P(ShadowBoxPixels, OutlineStays14AndTheShadowTakesC) {
  const int C = GetParam();
  Screen s;
  s.render(shadow_box(100, 100, 46, 1, C));
  for (const ShadowPixel& p : shadow_box_pixels) {
    const Rgb expected = p.expect == Expect::Outline  ? colour(14)
                         : p.expect == Expect::Shadow ? colour(C)
                                                      : console::white;
    EXPECT_EQ(s.pixel(p.x, p.y), expected) << p.what << " (" << p.x << "," << p.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(ShadowColours, ShadowBoxPixels, ::testing::Values(14, 1));

// The traverse's key box and caption box: filled, with the grey shadow.
struct FilledPixel {
  int x, y, colour;  // -1: untouched
  const char* what;
};

// clang-format off
constexpr FilledPixel filled_box_pixels[] = {
    {122, 108, 14, "key box's top left corner"},
    {145, 115, 14, "key box's face"},
    {167, 108, 14, "key box's top edge at its right end"},
    {168, 108,  1, "key box's right edge: shadow"},
    {145, 123,  1, "key box's bottom edge: shadow"},
    {123, 124,  1, "second bottom line"},
    {170, 110,  1, "third right line"},
    {170, 125,  1, "shadow's corner"},
    {122, 124, -1, "below the shadow's start"},
    {171, 115, -1, "beyond the shadow"},
    {176, 108, 10, "caption box's top left corner"},
    {220, 115, 10, "caption box's face"},
    {264, 115,  1, "caption box's right edge: shadow"},
    {220, 125,  1, "caption box's third bottom line"},
    {266, 125,  1, "caption box's shadow corner"},
    {267, 115, -1, "beyond the caption box's shadow"},
    {172, 115, -1, "between the two boxes"},
};
// clang-format on

TEST(MenuBoardPicture, FilledShadowBoxesHaveAGreyShadow) {
  Screen s;
  s.render(menu_board());
  for (const FilledPixel& p : filled_box_pixels) {
    const Rgb expected = p.colour < 0 ? console::white : colour(p.colour);
    EXPECT_EQ(s.pixel(p.x, p.y), expected) << p.what << " (" << p.x << "," << p.y << ")";
  }
}

// Category 1's item boxes are 60 wide and end at x 430, the others 76 and end at 446.
struct ItemBoxEnd {
  int k;
  int middle_y;  // of the first entry
  int right, shadow_end;
};

constexpr ItemBoxEnd item_box_ends[] = {
    {1, 98, 430, 432},
    {2, 188, 446, 448},
    {3, 278, 446, 448},
    {4, 332, 446, 448},
};

TEST(MenuBoardPicture, ItemBoxWidths) {
  Screen s;
  s.render(menu_board());
  for (const ItemBoxEnd& e : item_box_ends) {
    SCOPED_TRACE("category " + std::to_string(e.k));
    EXPECT_EQ(s.pixel(e.right - 1, e.middle_y - 8), colour(14));  // top edge
    EXPECT_EQ(s.pixel(e.right, e.middle_y), colour(14));
    EXPECT_EQ(s.pixel(e.shadow_end, e.middle_y), colour(14));
    EXPECT_EQ(s.pixel(e.shadow_end + 1, e.middle_y), console::white);
    EXPECT_EQ(s.pixel(e.right - 1, e.middle_y), console::white);  // inside the box
  }
  EXPECT_EQ(s.pixel(370, 98), colour(14));  // the item box's left edge
  EXPECT_EQ(s.pixel(440, 98), console::white);
}

struct ConnectorPixel {
  int x, y;
  bool drawn;
  const char* what;
};

// clang-format off
constexpr ConnectorPixel connector_pixels[] = {
    // traverse: main line on row 6, spine from row 5 to row 8
    {268, 116, true,  "main line's start"}, {280, 116, true, "main line left of the spine"},
    {312, 116, true,  "main line's end"},   {313, 116, false, "between main line and key box"},
    {267, 116, false, "the caption box's shadow ends before"},
    {290,  98, true,  "spine's top"},       {290, 125, true, "spine"}, {290, 152, true, "spine's foot"},
    {290,  97, false, "above the spine"},   {290, 153, false, "below the spine"},
    {300,  98, true,  "branch to entry 1"}, {312, 134, true, "branch to entry 3"},
    {300, 152, true,  "branch to entry 4"}, {289,  98, false, "no branch left of the spine"},
    {289, 152, false, "no branch left of the spine"},
    // intersection: main line on row 11, spine from row 10 to row 13
    {268, 206, true,  "main line's start"}, {290, 188, true, "spine's top"},
    {290, 242, true,  "spine's foot"},      {290, 243, false, "below the spine"},
    {300, 224, true,  "branch to entry 3"}, {280, 224, false, "no branch left of the spine"},
    // inverse: the main line serves entry 1; spine one row long; branch to entry 2
    {268, 278, true,  "main line"},         {290, 287, true, "spine"},
    {290, 277, false, "above the spine"},   {290, 297, false, "below the spine"},
    {312, 296, true,  "branch to entry 2"}, {289, 296, false, "no branch left of the spine"},
    // miscellaneous
    {268, 332, true,  "main line"},         {290, 341, true, "spine"},
    {290, 351, false, "below the spine"},   {300, 350, true, "branch to entry 2"},
    {280, 350, false, "no branch left of the spine"},
};
// clang-format on

TEST(MenuBoardPicture, ConnectorSegments) {
  Screen s;
  s.render(menu_board());
  for (const ConnectorPixel& p : connector_pixels) {
    EXPECT_EQ(s.pixel(p.x, p.y), p.drawn ? colour(2) : console::white)
        << p.what << " (" << p.x << "," << p.y << ")";
  }
}

}  // namespace
}  // namespace kuimaru::menu
