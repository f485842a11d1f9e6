#pragma once

// The function-key bar along the bottom edge, the notice, the prompt and the eye twinkle.

#include <vector>

#include "console/key_caps.hpp"
#include "console/operation.hpp"

namespace kuimaru::menu {

// The text row of the key bar's captions, and the cell where the prompt starts; the category
// menus write their own key bar and prompt there.
inline constexpr int key_bar_row = 23;
inline constexpr int prompt_column = 7;
inline constexpr int prompt_row = 22;

// The KeyCap: one raised key cap i (the cap of F(i+1)) at pitch 88 from SP1, its width based on
// SP2.
console::Operations key_cap(int i, console::Real SP1 = 14, console::Real SP2 = 16);

// The screen pixels that KeyCap i covers, its bevel included.
console::PixelRect key_cap_area(int i, console::Real SP1 = 14, console::Real SP2 = 16);

// Caps 0 to count - 1 as a click or a touch finds them: cap i presses F(i+1).
std::vector<console::KeyCapArea> key_cap_areas(int count);

// Piece 1: blanks over text row 23, then the key caps of F1 to F4, one for each category.
console::Operations key_bar_caps();

// Piece 2: the key bar's captions, the notice and the prompt; ends in console::key_style.
console::Operations key_bar_texts();

// Piece 3: one cycle of the eye twinkle, white highlights then black, each followed by its
// pause. The main menu repeats it without end.
console::Operations eye_twinkle_cycle();

}  // namespace kuimaru::menu
