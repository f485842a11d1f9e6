/*
 * Checks the drawing that answers a chosen category entry: the flash of its row, the closing
 * screen and the notice that a start failed. Some checks read the returned operation lists
 * directly, for order, pauses and coordinates. Others render the lists on a screen already brought
 * to the waiting category menu, then read back pixels, text cells and console state. That starting
 * picture matters, because these tests judge what the new drawing covers and what it leaves
 * standing.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "category/category_transition.hpp"
#include "category/entry_actions.hpp"
#include "console/console.hpp"
#include "console/operation.hpp"
#include "console/text_layer.hpp"
#include "menu/menu_board.hpp"
#include "tests/menu_screen.hpp"

namespace kuimaru::category {
namespace {

using console::Operations;
using menu::colour;
using menu::grey;

// The category menu of k as the flow leaves it waiting.
struct CategoryMenu : menu::Screen {
  explicit CategoryMenu(int k) {
    // The order counts: the transition and the prompt are drawn over the main menu and rely on
    // what it left on the screen.
    main_menu();
    render(category_transition(k));
    render(category_prompt(k));
  }
};

// ---- RowFlash ----------------------------------------------------------------------------

struct FlashCase {
  int k;
  int entry;
  std::string first;
  std::string at_9;  // no height: both corners on the row's middle
  std::string at_19;
  std::string at_20;
};

// Step n, from 1, moves each edge n pixels inward from the row's boxes and their shadow. For
// category 1, entry 4 the row's top is 90 + 18 * 3 = 144 and the limits are 314, 144, 433 and 162,
// so step 1 gives 315 145 432 161. At step 9 top and bottom meet at 153; after that they cross and
// the outline grows again, until step 20 has 164 above 142.
const FlashCase flash_cases[] = {
    {1, 4, "box 315 145 432 161 15", "box 323 153 424 153 15", "box 333 163 414 143 15",
     "box 334 164 413 142 15"},
    {2, 4, "box 315 235 448 251 15", "box 323 243 440 243 15", "box 333 253 430 233 15",
     "box 334 254 429 232 15"},
    {4, 1, "box 315 325 448 341 15", "box 323 333 440 333 15", "box 333 343 430 323 15",
     "box 334 344 429 322 15"},
};

TEST(RowFlash, TwentyWhiteOutlinesEachFollowedByPause5) {
  for (const FlashCase& c : flash_cases) {
    SCOPED_TRACE("category " + std::to_string(c.k) + " entry " + std::to_string(c.entry));
    const Operations ops = row_flash(c.k, c.entry);
    // Twenty pairs of outline and pause; the fatal check also keeps the reads of n + 1 below
    // within the list.
    ASSERT_EQ(ops.size(), 40u);
    const std::vector<std::string> lines = testing::described(ops);
    std::vector<std::string> outlines;
    for (std::size_t n = 0; n < lines.size(); n += 2) {
      outlines.push_back(lines[n]);
      EXPECT_TRUE(outlines.back().starts_with("box ") && outlines.back().ends_with(" 15"))
          << outlines.back();
      EXPECT_EQ(lines[n + 1], "wait 5") << n + 1;
    }
    EXPECT_EQ(outlines[0], c.first);
    // The steps count from 1 and the vector from 0, so step 9 is at index 8.
    EXPECT_EQ(outlines[8], c.at_9);
    EXPECT_EQ(outlines[18], c.at_19);
    EXPECT_EQ(outlines[19], c.at_20);
  }
}

TEST(RowFlash, AnEntryTheCategoryDoesNotHaveIsRefused) {
  // Category 3 has two entries. An entry number needs a range check of its own, since indexing the
  // span of entries does not throw, while category 5 is already refused by the array's at().
  EXPECT_THROW(row_flash(3, 3), std::out_of_range);
  EXPECT_THROW(row_flash(1, 0), std::out_of_range);
  EXPECT_THROW(row_flash(5, 1), std::out_of_range);
}

// The last outlines reach past the row: over the shadow of the row above, into the boxes of
// the row below; the row's own texts stay on the text layer.
TEST(RowFlash, LastOutlinesReachBeyondTheRowUnderItsTexts) {
  struct Case {
    int k;
    int entry;
    int x;
    int y;
    console::Rgb before;
  };
  // Steps 19 and 20 draw these lines. In category 1 the third row's box ends at 126 + 15 = 141 and
  // its shadow runs to 143, so the edges at 143 and 142 cross it. In category 4 the second entry's
  // boxes start at 324 + 18 = 342, so the edges at 343 and 344 fall inside them.
  const Case cases[] = {
      {1, 4, 340, 142, grey},                                      // the third row's shadow
      {1, 4, 340, 143, grey},       {4, 1, 340, 343, colour(14)},  // " 隅切計算 "'s key box
      {4, 1, 340, 344, colour(14)}, {4, 1, 400, 344, colour(10)},  // and its item box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    CategoryMenu s(c.k);
    // Without this check a pixel that was white beforehand would pass the next one without any
    // flash.
    EXPECT_EQ(s.pixel(c.x, c.y), c.before);
    s.render(row_flash(c.k, c.entry));
    EXPECT_EQ(s.pixel(c.x, c.y), console::white);
    const menu::Category& board = menu::category(c.k);
    const menu::MenuItem& item = board.entries[static_cast<std::size_t>(c.entry - 1)];
    const int row = board.first_entry_row + c.entry - 1;
    // A key label fills six columns from 39, two for each full-width character; captions differ in
    // width, so their last column is computed.
    EXPECT_EQ(s.row_text(row, 39, 44), item.key_label);
    EXPECT_EQ(s.row_text(row, 46, 45 + console::text_columns_of(item.caption)), item.caption);
  }
}

// ---- ClosingScreen -----------------------------------------------------------------------

TEST(ClosingScreen, SetsOnlyTheForegroundHasNoPauseAndEndsInTheHalt) {
  const Operations ops = closing_screen();
  ASSERT_FALSE(ops.empty());
  EXPECT_TRUE(std::holds_alternative<console::Clear>(ops.front()));
  EXPECT_EQ(std::get<console::Clear>(ops.front()).mode, 0);
  EXPECT_TRUE(std::holds_alternative<console::Halt>(ops.back()));
  for (const auto& op : ops) {
    EXPECT_FALSE(std::holds_alternative<console::Pause>(op));
    if (const auto* colours = std::get_if<console::Colours>(&op)) {
      // Tests that a value is present, not what it is, so foreground 0 counts as set.
      EXPECT_TRUE(colours->foreground);
      EXPECT_FALSE(colours->background);
      EXPECT_FALSE(colours->text_mode);
    }
  }
  // Three texts, each placed right before it is printed; then the cursor with no text after it.
  std::vector<std::size_t> kinds;
  for (const auto& op : ops) kinds.push_back(op.index());
  const auto kind = [](const console::Operation& op) { return op.index(); };
  // Default-made operations supply the variant indexes, so the expected sequence does not depend
  // on the order of the alternatives.
  const std::size_t clear = kind(console::Clear{}), colours = kind(console::Colours{}),
                    locate = kind(console::Locate{}), print = kind(console::Print{}),
                    halt = kind(console::Halt{});
  EXPECT_EQ(kinds, (std::vector<std::size_t>{clear, colours, locate, print, colours, locate, print,
                                             colours, locate, print, locate, colours, halt}));
  // Third from the end: the last Locate, before the closing Colours and Halt.
  const auto& cursor = ops[ops.size() - 3];
  ASSERT_TRUE(std::holds_alternative<console::Locate>(cursor));
  EXPECT_EQ(std::get<console::Locate>(cursor).column, 2);
  EXPECT_EQ(std::get<console::Locate>(cursor).row, 22);
}

TEST(ClosingScreen, ItsThreeCaptionsAreTheOnlyTextsLeft) {
  struct Caption {
    int column;
    int row;
    std::string text;
    console::Rgb colour;
  };
  const Caption captions[] = {
      {30, 8, "こんな感じです", grey},
      {10, 12, "計算を体験してみたい方は直接アイコンをクリックして下さい。", grey},
      {10, 14, "さあ、今日も元気で頑張りましょう！", colour(2)},
  };
  // The road to it: the intersection's menu, F4 and the flash of " ３点垂線 ".
  CategoryMenu s(2);
  s.render(row_flash(2, 4));
  s.render(closing_screen());
  for (int row = 0; row < console::text_rows; ++row) {
    std::vector<std::pair<int, std::string_view>> on_row;
    for (const Caption& c : captions) {
      if (c.row != row) continue;
      on_row.emplace_back(c.column, c.text);
      // Covers both columns of each full-width character: the first caption has seven, so it takes
      // columns 30 to 43.
      for (int column = c.column; column < c.column + console::text_columns_of(c.text); ++column) {
        EXPECT_EQ(s.c.text().cell(column, row).colour, c.colour) << column << "," << row;
        EXPECT_EQ(s.c.text().cell(column, row).text_mode, 4) << column << "," << row;
      }
    }
    // Compares whole rows, including those without a caption, so any leftover menu text fails
    // here.
    EXPECT_EQ(s.row_text(row, 0, console::text_columns - 1),
              menu::row_of(on_row, console::text_columns - 1))
        << "row " << row;
  }
  const console::ConsoleState& state = s.c.state();
  EXPECT_EQ(state.cursor_column, 2);
  EXPECT_EQ(state.cursor_row, 22);
  EXPECT_EQ(state.foreground, 0);
  // The closing screen sets neither background nor text mode, so 15 and 4 are carried over from
  // the screens before it.
  EXPECT_EQ(state.background, 15);
  EXPECT_EQ(state.text_mode, 4);
  EXPECT_TRUE(state.halted);
}

// ---- The start-failure notice ------------------------------------------------------------

TEST(StartFailureNotice, RedOverThePromptThenColour0Mode4) {
  CategoryMenu s(4);
  s.render(row_flash(4, 1));
  s.render(start_failure_notice());
  const std::string notice = "【KAZEMIRO.exeを起動できません。Ｆ５キ－を押して下さい。】";
  EXPECT_EQ(console::text_columns_of(notice), 58);
  // 58 columns from column 7 end at column 64.
  EXPECT_EQ(s.row_text(22, 7, 64), notice);
  // Nothing of the prompt, nor of the main menu's prompt, is left beside it.
  EXPECT_EQ(s.row_text(22, 65, 79), std::string(15, ' '));
  for (int column = 7; column <= 64; ++column) {
    EXPECT_EQ(s.c.text().cell(column, 22).colour, colour(12)) << column;
    EXPECT_EQ(s.c.text().cell(column, 22).text_mode, 0) << column;
  }
  EXPECT_EQ(s.row_text(21, 7, 22), "    キ－ボ－ドの");
  EXPECT_EQ(s.c.state().foreground, 0);
  // The notice's cells have mode 0, so mode 4 has to be set again after printing.
  EXPECT_EQ(s.c.state().text_mode, 4);
  EXPECT_EQ(menu::count_located_texts(start_failure_notice()), 1);
}

}  // namespace
}  // namespace kuimaru::category
