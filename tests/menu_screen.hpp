#pragma once

// The screen the menu tests draw on: headless, as the opening hands it over; and the parts of
// the main menu that tests of the whole flow look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "console/text_layer.hpp"
#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"
#include "opening/opening_screens.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::menu {

inline constexpr console::Rgb grey{static_cast<std::uint8_t>(opening::banner_grey.red),
                                   static_cast<std::uint8_t>(opening::banner_grey.green),
                                   static_cast<std::uint8_t>(opening::banner_grey.blue)};

// A colour index as the menus see it: the grey the opening put into its entry.
inline console::Rgb colour(int index) {
  return index == opening::banner_grey.index ? grey : console::default_palette[index];
}

// White, the opening's grey in its palette entry, foreground 7, background 15, text mode 4.
struct Screen {
  console::Console c;
  Screen() { render({opening::banner_grey, console::Colours{7, 15, 4}}); }
  console::Rgb pixel(int x, int y) const { return c.picture().pixel(x, y); }
  std::string row_text(int row, int first, int last) const {
    return c.text().row_text(row, first, last);
  }
  void render(const console::Operations& operations) { testing::render(c, operations); }
  void main_menu() {
    render(menu_board());
    render(key_bar_caps());
    render(key_bar_texts());
  }
};

// Texts at their columns on one row, blanks between them, up to column `last`.
inline std::string row_of(const std::vector<std::pair<int, std::string_view>>& texts, int last) {
  std::string row;
  int column = 0;
  for (const auto& [at, text] : texts) {
    row.append(static_cast<std::size_t>(at - column), ' ');
    row += text;
    column = at + console::text_columns_of(text);
  }
  row.append(static_cast<std::size_t>(last + 1 - column), ' ');
  return row;
}

// The discs of the eye twinkle, the white highlights and the black that covers them, in the
// order it draws them.
inline std::vector<console::Disc> eye_twinkle_discs() {
  std::vector<console::Disc> discs;
  for (const auto& operation : eye_twinkle_cycle()) {
    if (const auto* disc = std::get_if<console::Disc>(&operation)) discs.push_back(*disc);
  }
  return discs;
}

// Every text is placed right before it is printed; returns how many texts there are.
inline int count_located_texts(const console::Operations& operations) {
  int texts = 0;
  for (std::size_t n = 0; n < operations.size(); ++n) {
    if (std::holds_alternative<console::Locate>(operations[n])) {
      ++texts;
      EXPECT_TRUE(n + 1 < operations.size() &&
                  std::holds_alternative<console::Print>(operations[n + 1]))
          << "operation " << n;
    } else if (std::holds_alternative<console::Print>(operations[n])) {
      EXPECT_TRUE(n > 0 && std::holds_alternative<console::Locate>(operations[n - 1]))
          << "operation " << n;
    }
  }
  return texts;
}

}  // namespace kuimaru::menu
