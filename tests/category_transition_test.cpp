#include "category/category_transition.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "console/text_layer.hpp"
#include "menu/menu_board.hpp"
#include "tests/menu_screen.hpp"

namespace kuimaru::category {
namespace {

using console::Box;
using console::Operations;
using console::Real;
using console::Rgb;
using menu::colour;
using menu::grey;
using menu::row_of;

struct Corners {
  Real x1, y1, x2, y2;
  friend bool operator==(const Corners&, const Corners&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Corners& c) {
    return out << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
  }
};

Corners corners(const Box& b) {
  return {b.x1, b.y1, b.x2, b.y2};
}
Corners corners(const console::FilledBox& b) {
  return {b.x1, b.y1, b.x2, b.y2};
}

// The parts of a transition, told apart by their shape: the press outlines up to the first
// pause, the pause, the erase boxes, the sweep's outlines and pauses; `rest` is where the
// blank over the key box begins.
struct Parts {
  std::vector<Box> press;
  Operations after_press;
  std::vector<console::FilledBox> erase;
  Operations sweep;
  std::size_t rest = 0;
};

Parts parts_of(const Operations& ops) {
  Parts parts;
  std::size_t n = 0;
  for (; n < ops.size() && std::holds_alternative<Box>(ops[n]); ++n)
    parts.press.push_back(std::get<Box>(ops[n]));
  for (; n < ops.size() && std::holds_alternative<console::Pause>(ops[n]); ++n)
    parts.after_press.push_back(ops[n]);
  for (; n < ops.size() && std::holds_alternative<console::FilledBox>(ops[n]); ++n)
    parts.erase.push_back(std::get<console::FilledBox>(ops[n]));
  for (; n < ops.size() &&
         (std::holds_alternative<Box>(ops[n]) || std::holds_alternative<console::Pause>(ops[n]));
       ++n)
    parts.sweep.push_back(ops[n]);
  parts.rest = n;
  return parts;
}

// The main menu as the flow leaves it waiting, then `k`'s transition up to `end` operations.
struct CategoryScreen : menu::Screen {
  explicit CategoryScreen(int k, std::size_t end = SIZE_MAX) {
    main_menu();
    const Operations transition = category_transition(k);
    render(Operations(transition.begin(), transition.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   end, transition.size()))));
  }
  const console::Cell& cell(int column, int row) const { return c.text().cell(column, row); }
};

// ---- KeyCapPress -------------------------------------------------------------------------

struct PressCase {
  int k;
  Corners first, last;
};

TEST(KeyCapPress, TwentyWhiteOutlinesCloseInWithoutPauseThenWAITIME) {
  const PressCase cases[] = {
      {1, {14, 412, 94, 431}, {33, 431, 75, 412}},
      {2, {102, 412, 187, 431}, {121, 431, 168, 412}},
      {3, {190, 412, 275, 431}, {209, 431, 256, 412}},
      {4, {278, 412, 414, 431}, {297, 431, 395, 412}},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE("category " + std::to_string(c.k));
    const Parts parts = parts_of(category_transition(c.k));
    ASSERT_EQ(parts.press.size(), 20u);
    EXPECT_EQ(corners(parts.press.front()), c.first);
    EXPECT_EQ(corners(parts.press.back()), c.last);
    for (std::size_t i = 1; i < parts.press.size(); ++i) {
      const Box& was = parts.press[i - 1];
      const Box& box = parts.press[i];
      EXPECT_EQ(corners(box), (Corners{was.x1 + 1, was.y1 + 1, was.x2 - 1, was.y2 - 1})) << i;
    }
    for (const Box& box : parts.press) EXPECT_EQ(box.colour, 15);
    ASSERT_EQ(parts.after_press.size(), 1u);
    EXPECT_EQ(std::get<console::Pause>(parts.after_press[0]).units, 10);
  }
}

// The caption's glyphs, on the text layer, stay over the outlines drawn under them.
TEST(KeyCapPress, PassesUnderThePressedCapsCaption) {
  const auto black_pixels = [](const menu::Screen& s) {
    int count = 0;
    for (int y = 414; y <= 431; ++y) {
      for (int x = 16; x < 16 + 8 * 9; ++x) count += s.c.screen_pixel(x, y) == console::black;
    }
    return count;
  };
  menu::Screen before;
  before.main_menu();
  CategoryScreen pressed(1, 20);
  EXPECT_EQ(pressed.row_text(23, 2, 10), "F1 ﾄﾗﾊﾞ- ");
  EXPECT_EQ(before.pixel(60, 421), colour(14));
  EXPECT_EQ(pressed.pixel(60, 421), console::white);
  EXPECT_GT(black_pixels(pressed), 0);
  EXPECT_EQ(black_pixels(pressed), black_pixels(before));
}

// ---- The erase boxes ---------------------------------------------------------------------

TEST(EraseBoxes, BlankTheThreeCapsNotPressedInOrder) {
  const std::pair<int, std::vector<Corners>> cases[] = {
      {1, {{102, 411, 415, 431}}},
      {2, {{190, 411, 415, 431}, {14, 411, 101, 431}}},
      {3, {{278, 411, 415, 431}, {14, 411, 183, 431}}},
      {4, {{14, 411, 272, 431}}},
  };
  for (const auto& [k, boxes] : cases) {
    const Parts parts = parts_of(category_transition(k));
    std::vector<Corners> erased;
    for (const auto& box : parts.erase) {
      erased.push_back(corners(box));
      EXPECT_EQ(box.colour, 15) << "category " << k;
    }
    EXPECT_EQ(erased, boxes) << "category " << k;
  }
}

// ---- CategorySweep -----------------------------------------------------------------------

struct BandFigures {
  Corners first, last;
};

struct PassFigures {
  int steps;
  std::vector<BandFigures> bands;
  Real right_step;  // how far the right edge moves from one step to the next
  bool pause;
};

// Reads the passes off the sweep's operations: every step draws one outline per band, each
// two pixels further in than the step before, and a pass with a pause pauses 1 after each.
void expect_passes(const Operations& sweep, const std::vector<PassFigures>& passes) {
  std::size_t n = 0;
  for (std::size_t p = 0; p < passes.size(); ++p) {
    const PassFigures& pass = passes[p];
    std::vector<std::vector<Corners>> drawn(pass.bands.size());
    for (int step = 0; step < pass.steps; ++step) {
      for (auto& band : drawn) {
        ASSERT_LT(n, sweep.size());
        ASSERT_TRUE(std::holds_alternative<Box>(sweep[n])) << "pass " << p << " step " << step;
        const Box& box = std::get<Box>(sweep[n++]);
        EXPECT_EQ(box.colour, 14);
        band.push_back(corners(box));
      }
      if (pass.pause) {
        ASSERT_LT(n, sweep.size());
        ASSERT_TRUE(std::holds_alternative<console::Pause>(sweep[n]))
            << "pass " << p << " step " << step;
        EXPECT_EQ(std::get<console::Pause>(sweep[n++]).units, 1);
      }
    }
    for (std::size_t b = 0; b < drawn.size(); ++b) {
      SCOPED_TRACE("pass " + std::to_string(p) + " band " + std::to_string(b));
      EXPECT_EQ(drawn[b].front(), pass.bands[b].first);
      EXPECT_EQ(drawn[b].back(), pass.bands[b].last);
      for (std::size_t s = 1; s < drawn[b].size(); ++s) {
        const Corners& was = drawn[b][s - 1];
        EXPECT_EQ(drawn[b][s],
                  (Corners{was.x1 + 2, was.y1 + 2, was.x2 - pass.right_step, was.y2 - 2}))
            << "step " << s;
      }
    }
  }
  EXPECT_EQ(n, sweep.size()) << "outlines past the last pass";
}

TEST(CategorySweep, EveryPassRunsToItsLimitPastTheCrossing) {
  const std::pair<int, std::vector<PassFigures>> cases[] = {
      {1, {{47, {{{121, 181, 449, 359}, {213, 273, 357, 267}}}, 2, true}}},
      {2,
       {{23,
         {{{121, 91, 449, 161}, {165, 135, 405, 117}},
          // The lower band's last outline has no height.
          {{121, 271, 449, 359}, {165, 315, 405, 315}}},
         2,
         true}}},
      {3,
       {{23,
         {{{121, 91, 449, 161}, {165, 135, 405, 117}},
          {{121, 181, 449, 251}, {165, 225, 405, 207}}},
         2,
         true},
        {10, {{{121, 325, 449.5, 359}, {139, 343, 440.5, 341}}}, 1, false}}},
      {4, {{55, {{{121, 91, 449, 305}, {229, 199, 341, 197}}}, 2, true}}},
  };
  for (const auto& [k, passes] : cases) {
    SCOPED_TRACE("category " + std::to_string(k));
    expect_passes(parts_of(category_transition(k)).sweep, passes);
  }
}

TEST(CategorySweep, TraverseCornersCrossAtI91And93) {
  const Operations sweep = parts_of(category_transition(1)).sweep;
  // Outline and pause at every step: the step with I = 91 is the 46th.
  const Box& at_91 = std::get<Box>(sweep[2 * 45]);
  const Box& at_93 = std::get<Box>(sweep[2 * 46]);
  EXPECT_EQ(std::pair(at_91.y1, at_91.y2), std::pair(Real(271), Real(269)));
  EXPECT_EQ(std::pair(at_93.y1, at_93.y2), std::pair(Real(273), Real(267)));
}

// The inverse's second pass moves its right edge by half a pixel a step and hands the halves
// to the console as they are.
TEST(CategorySweep, InverseSecondPassHasHalfPixelRightEdges) {
  const Operations sweep = parts_of(category_transition(3)).sweep;
  ASSERT_GE(sweep.size(), 10u);
  const Operations second(sweep.end() - 10, sweep.end());
  for (int j = 0; j < 10; ++j) {
    ASSERT_TRUE(std::holds_alternative<Box>(second[j])) << j;
    const Box& box = std::get<Box>(second[j]);
    EXPECT_EQ(box.x2, Real(449.5) - j) << j;
    EXPECT_EQ(box.x1, Real(121 + 2 * j)) << j;
  }
  EXPECT_TRUE(std::holds_alternative<console::Pause>(sweep[sweep.size() - 11]));
}

// The pixel rows of category k on the board, from its first row to its last.
std::pair<int, int> pixel_rows(int k) {
  const menu::Category& c = menu::category(k);
  const int first = std::min(c.label_row, c.first_entry_row);
  const int last = c.first_entry_row + static_cast<int>(c.entries.size()) - 1;
  return {menu::row_pitch * first, menu::row_pitch * (last + 1) - 1};
}

TEST(CategorySweep, HatchesTheOtherCategoriesAndNeverTouchesTheChosenOne) {
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    menu::Screen before;
    before.main_menu();
    CategoryScreen after(k, parts_of(category_transition(k)).rest);
    const auto [top, bottom] = pixel_rows(k);
    int changed = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = 0; x < console::picture_width; ++x)
        changed += before.pixel(x, y) != after.pixel(x, y);
    }
    EXPECT_EQ(changed, 0);
    for (int other = 1; other <= 4; ++other) {
      if (other == k) continue;
      // The first outline's left edge, left of every board box, on the first entry's row.
      const int y = static_cast<int>(menu::category(other).first_entry_top) + 8;
      EXPECT_EQ(before.pixel(121, y), console::white) << "category " << other;
      EXPECT_EQ(after.pixel(121, y), colour(14)) << "category " << other;
    }
  }
}

// ---- The chosen category highlighted -----------------------------------------------------

TEST(CategoryHighlight, KeyBoxGoneCaptionBoxRefilledEntryBoxesFilledWithGreyShadows) {
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    const menu::Category& board = menu::category(k);
    CategoryScreen s(k);
    const int tc = static_cast<int>(board.label_top);
    for (int y = tc; y <= tc + 18; ++y) {
      for (int x = 120; x <= 174; ++x) ASSERT_EQ(s.pixel(x, y), console::white) << x << "," << y;
    }
    EXPECT_EQ(s.pixel(220, tc + 8), colour(5));
    // The caption box's shadow, from the board, stays grey.
    EXPECT_EQ(s.pixel(265, tc + 8), grey);
    EXPECT_EQ(s.pixel(220, tc + 16), grey);

    const int right = 370 + static_cast<int>(board.item_box_width);
    for (int i = 0; i < static_cast<int>(board.entries.size()); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      const int top = static_cast<int>(board.first_entry_top) + 18 * i;
      EXPECT_EQ(s.pixel(337, top), colour(14));
      EXPECT_EQ(s.pixel(337, top + 8), colour(14));
      EXPECT_EQ(s.pixel(337, top + 15), grey);
      EXPECT_EQ(s.pixel(337, top + 17), grey);
      EXPECT_EQ(s.pixel(362, top + 8), grey);
      EXPECT_EQ(s.pixel(400, top), colour(14));
      EXPECT_EQ(s.pixel(400, top + 8), colour(10));
      EXPECT_EQ(s.pixel(400, top + 17), grey);
      EXPECT_EQ(s.pixel(right, top + 8), grey);
      EXPECT_EQ(s.pixel(right + 2, top + 8), grey);
    }
  }
}

TEST(CategoryHighlight, TextsTakeTheirColoursAndModes) {
  struct Expected {
    int column;
    int row;
    Rgb colour;
    int text_mode;
  };
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    const menu::Category& board = menu::category(k);
    menu::Screen s;
    s.main_menu();
    s.render(category_transition(k));
    s.render(category_prompt(k));
    std::vector<Expected> cells = {
        {15, board.label_row, colour(7), 4},
        {23, board.label_row, colour(7), 4},
        {7, 22, grey, 0},
    };
    for (int i = 0; i < static_cast<int>(board.entries.size()); ++i) {
      cells.push_back({40, board.first_entry_row + i, colour(0), 4});
      cells.push_back({47, board.first_entry_row + i, colour(7), 4});
    }
    for (int cap = 0; cap < 5; ++cap) cells.push_back({2 + 11 * cap, 23, colour(0), 4});
    // The other categories' entry captions keep the board's grey, mode 0.
    for (int other = 1; other <= 4; ++other) {
      if (other != k) cells.push_back({47, menu::category(other).first_entry_row, grey, 0});
    }
    for (const Expected& e : cells) {
      const console::Cell& cell = s.c.text().cell(e.column, e.row);
      EXPECT_EQ(cell.colour, e.colour) << e.column << "," << e.row;
      EXPECT_EQ(cell.text_mode, e.text_mode) << e.column << "," << e.row;
    }
    EXPECT_EQ(s.c.state().foreground, 0);
    EXPECT_EQ(s.c.state().text_mode, 4);
  }
}

// The transition's label, caption, entries, label row and entry rows are the board's.
TEST(CategoryHighlight, TextsStandWhereTheBoardHasThem) {
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("category " + std::to_string(k));
    const menu::Category& board = menu::category(k);
    CategoryScreen s(k);
    if (k == 1) {
      // "Ｆ１" over " Ｆ１ ": the digit covers the first half of the board's, the other half
      // becomes a blank, column 20 keeps its blank.
      EXPECT_EQ(s.row_text(6, 15, 20), "Ｆ１  ");
      EXPECT_EQ(s.cell(19, 6).part, console::CellPart::Single);
    } else {
      EXPECT_EQ(s.row_text(board.label_row, 15, 20), board.key_label);
    }
    EXPECT_EQ(s.row_text(board.label_row, 23, 22 + console::text_columns_of(board.caption)),
              board.caption);
    for (int i = 0; i < static_cast<int>(board.entries.size()); ++i) {
      const menu::MenuItem& item = board.entries[static_cast<std::size_t>(i)];
      const int row = board.first_entry_row + i;
      EXPECT_EQ(s.row_text(row, 39, 44), item.key_label);
      EXPECT_EQ(s.row_text(row, 46, 45 + console::text_columns_of(item.caption)), item.caption);
    }
  }
}

// The transition reads TC, TI, NI and W from the board; they are the figures of its own table.
TEST(CategoryTable, BoardValuesAgreeWithTheTransitionsFigures) {
  struct Figures {
    int k;
    Real TC;
    int label_row;
    Real TI;
    int NI;
    Real W;
    int first_entry_row;
  };
  const Figures figures[] = {
      {1, 108, 6, 90, 4, 60, 5},
      {2, 198, 11, 180, 4, 76, 10},
      {3, 270, 15, 270, 2, 76, 15},
      {4, 324, 18, 324, 2, 76, 18},
  };
  for (const Figures& f : figures) {
    const menu::Category& board = menu::category(f.k);
    EXPECT_EQ(board.label_top, f.TC) << f.k;
    EXPECT_EQ(board.label_row, f.label_row) << f.k;
    EXPECT_EQ(board.label_top, menu::row_pitch * board.label_row) << f.k;
    EXPECT_EQ(board.first_entry_top, f.TI) << f.k;
    EXPECT_EQ(static_cast<int>(board.entries.size()), f.NI) << f.k;
    EXPECT_EQ(board.item_box_width, f.W) << f.k;
    EXPECT_EQ(board.first_entry_row, f.first_entry_row) << f.k;
  }
}

// ---- Row 23: the blank run and the five-cap key bar --------------------------------------

TEST(CategoryKeyBar, BlankRunThenFiveCapsAndTheirCaptions) {
  struct Case {
    int k;
    std::size_t blank_run;
    std::string row;
  };
  const Case cases[] = {
      {1, 65,
       row_of({{2, "F1 結 合 "},
               {13, "F2 閉 合"},
               {24, "F3 連 続"},
               {35, "F4 放 射"},
               {46, "F5初期画面"}},
              79)},
      {2, 54,
       row_of({{2, "F1 2点2方"},
               {13, "F2 3点1方"},
               {24, "F3 4点交点"},
               {35, "F4 3点垂線"},
               {46, "F5初期画面"}},
              79)},
      {3, 54,
       row_of({{2, "F1 連  続"},
               {13, "F2 放\u3000射"},
               {24, "F3 未使用"},
               {35, "F4 未使用"},
               {46, "F5初期画面"}},
              79)},
      {4, 54,
       row_of({{2, "F1 座  標"},
               {13, "F2 隅  切"},
               {24, "F3 未使用"},
               {35, "F4 未使用"},
               {46, "F5初期画面"}},
              79)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("category " + std::to_string(c.k));
    const Operations ops = category_transition(c.k);
    const auto run = std::find_if(ops.begin(), ops.end(), [](const console::Operation& op) {
      const auto* at = std::get_if<console::Locate>(&op);
      return at && at->column == 0 && at->row == 23;
    });
    ASSERT_NE(run, ops.end());
    ASSERT_TRUE(std::holds_alternative<console::Print>(*(run + 1)));
    EXPECT_EQ(std::get<console::Print>(*(run + 1)).text, std::string(c.blank_run, ' '));

    // Until the blank run, the main key bar's captions stay over the blanked caps.
    CategoryScreen before_run(c.k, static_cast<std::size_t>(run - ops.begin()));
    EXPECT_EQ(
        before_run.row_text(23, 0, 42),
        row_of({{2, "F1 ﾄﾗﾊﾞ- "}, {13, "F2 交 点"}, {24, "F3 逆計算"}, {35, "F4 各 種"}}, 42));
    CategoryScreen s(c.k);
    EXPECT_EQ(s.row_text(23, 0, 79), c.row);
    // The fifth cap, from x 366, with its white key-number area.
    EXPECT_EQ(s.pixel(370, 420), console::white);
    EXPECT_EQ(s.pixel(420, 420), colour(14));
    EXPECT_EQ(s.pixel(446, 431), grey);
  }
}

TEST(CategoryKeyBar, EveryTextIsPlacedRightBeforeItIsPrinted) {
  for (int k = 1; k <= 4; ++k) {
    const int entries = static_cast<int>(menu::category(k).entries.size());
    // Label, caption, two texts per entry, the blank run, five captions.
    EXPECT_EQ(menu::count_located_texts(category_transition(k)), 8 + 2 * entries) << k;
    EXPECT_EQ(menu::count_located_texts(category_prompt(k)), 1) << k;
  }
}

// ---- The prompt --------------------------------------------------------------------------

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

TEST(CategoryPrompt, WrittenOverRow22LeavingTheMainPromptsTail) {
  // Row 22 from column 7 to 66, as far as the main menu's prompt reached with its blanks.
  const std::pair<int, std::string> cases[] = {
      {1, "【Ｆ４かＦ５キ－のみを押して下さい。】" + blanks(10) + "】" + blanks(10)},
      {2, "【Ｆ４かＦ５キ－を押して下さい。】" + blanks(14) + "】" + blanks(10)},
      {3, "【お使いになれませんＦ５キ－を押して下さい。】" + blanks(10) + blanks(4)},
      {4, "【Ｆ１かＦ５キ－を押して下さい。】" + blanks(10) + "い。】" + blanks(10)},
  };
  for (const auto& [k, row] : cases) {
    SCOPED_TRACE("category " + std::to_string(k));
    CategoryScreen s(k);
    s.render(category_prompt(k));
    EXPECT_EQ(s.row_text(22, 7, 66), row);
    EXPECT_EQ(s.row_text(21, 7, 22), "    キ－ボ－ドの");
    for (int column = 7; column <= 56; ++column) {
      EXPECT_EQ(s.cell(column, 22).colour, grey) << column;
      EXPECT_EQ(s.cell(column, 22).text_mode, 0) << column;
    }
  }
}

TEST(CategoryPrompt, ColoursCarryOnlyWhatIsSet) {
  for (int k = 1; k <= 4; ++k) {
    Operations ops = category_transition(k);
    const Operations prompt = category_prompt(k);
    ops.insert(ops.end(), prompt.begin(), prompt.end());
    std::vector<std::pair<int, int>> set;
    for (const auto& op : ops) {
      if (const auto* colours = std::get_if<console::Colours>(&op)) {
        EXPECT_FALSE(colours->background) << k;
        ASSERT_TRUE(colours->foreground && colours->text_mode) << k;
        set.emplace_back(*colours->foreground, *colours->text_mode);
      }
    }
    // Label and caption, entry key labels, entry captions and blank run, caps and captions,
    // the prompt, and back to colour 0, mode 4.
    EXPECT_EQ(set,
              (std::vector<std::pair<int, int>>{{7, 4}, {0, 4}, {7, 4}, {0, 4}, {1, 0}, {0, 4}}))
        << k;
  }
}

}  // namespace
}  // namespace kuimaru::category
