#pragma once

// The transition from the main menu into a category menu, and the category's prompt.

#include "console/operation.hpp"

namespace kuimaru::category {

// The pause after the key-cap press.
inline constexpr int WAITIME = 10;

// The key caps of a category's key bar, one for each of F1 to F5.
inline constexpr int key_bar_caps = 5;

// Category k (1 traverse, 2 intersection, 3 inverse, 4 miscellaneous): from the press of its
// key cap to the fifth caption of its key bar.
console::Operations category_transition(int k);

// The category's prompt over row 22, then console::key_style.
console::Operations category_prompt(int k);

}  // namespace kuimaru::category
