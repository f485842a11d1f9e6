#pragma once

// The screen the menu tests draw on: headless, as the opening hands it over.

#include <gtest/gtest.h>

#include <variant>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::menu {

inline constexpr console::Rgb grey{150, 150, 150};

// A colour index as the menus see it: entry 1 is the grey the opening put there.
inline console::Rgb colour(int index) {
  return index == 1 ? grey : console::default_palette[index];
}

// White, the grey in palette entry 1, foreground 7, background 15, text mode 4.
struct Screen {
  console::Console c;
  Screen() { render({console::PaletteEntry{1, 150, 150, 150}, console::Colours{7, 15, 4}}); }
  console::Rgb pixel(int x, int y) const { return c.picture().pixel(x, y); }
  void render(const console::Operations& operations) { testing::render(c, operations); }
  void main_menu() {
    render(menu_board());
    render(key_bar_caps());
    render(key_bar_texts());
  }
};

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
