#include "menu/key_bar.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "menu/menu_board.hpp"

namespace kuimaru::menu {
namespace {

using console::Box;
using console::Disc;
using console::FilledBox;
using console::Line;
using console::Pause;

constexpr Real cap_pitch = 88;
constexpr Real cap_top = 412;
constexpr Real cap_face_bottom = 429;
constexpr Real screen_bottom = 431;
constexpr Real right_edge_past_SP2 = 76;
constexpr Real white_area_past_SP2 = 16;

// The key bar waits, and the category menus begin, in this state.
constexpr TextStyle key_bar_style{0, 4};

// Blanks over columns 0 to 52 of the key-bar row, where a category's key bar left its captions.
constexpr std::size_t key_bar_blank_run = 53;

struct Caption {
  int column;
  int row;
  TextStyle style;
  std::string_view text;
};

// The key bar's captions, the notice and the prompt, in printing order.
// clang-format off
constexpr std::array<Caption, 9> main_menu_captions{{
    { 2, 23, { 0, 4}, "F1 ﾄﾗﾊﾞ- "},
    {13, 23, { 0, 4}, "F2 交 点"},
    {24, 23, { 0, 4}, "F3 逆計算"},
    {35, 23, { 0, 4}, "F4 各 種"},
    {59,  1, { 2, 4}, "ご注意！"},
    {50,  2, {12, 0}, "体験版では放射トラバ-ス　 "},
    {50,  3, {12, 0}, "３点垂線、座標面積のみです"},
    { 7, 21, { 1, 0}, "    キ－ボ－ドの"},
    { 7, 22, { 1, 0}, "【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】          "},
}};
// clang-format on

// The highlight points in the mascot's eyes, and the pause of each phase of the twinkle.
constexpr Real XX1 = 574, YY1 = 333, XX2 = 555, YY2 = 330;
constexpr int twinkle_pause = 10;

}  // namespace

void KeyCap::draw(console::Operations& out) const {
  constexpr int C = 1;
  const Real offset = cap_pitch * i;
  const Real x0 = SP1 + offset;
  const Real x1 = SP2 + right_edge_past_SP2 + offset;
  const Real xw = SP2 + white_area_past_SP2 + offset;
  out.push_back(FilledBox{x0, cap_top, x1, cap_face_bottom, 14});
  out.push_back(FilledBox{x0, cap_top, xw, cap_face_bottom, 15});
  out.push_back(Box{x0, cap_top, x1, cap_face_bottom, C});
  // The bevel: below, each line one pixel further right; to the right, each one pixel lower,
  // all down to the screen's bottom row.
  for (int j = 0; j < 3; ++j)
    out.push_back(Line{x0 + j, cap_face_bottom + j, x1, cap_face_bottom + j, C});
  for (int j = 0; j < 3; ++j) out.push_back(Line{x1 + j, cap_top + j, x1 + j, screen_bottom, C});
}

console::Operations key_bar_caps() {
  console::Operations out;
  // The blanks go out in the state the board left.
  TextPrinter texts(out, item_caption_style);
  console::text_at(out, 0, key_bar_row, console::blanks(key_bar_blank_run));
  texts.set(key_bar_style);
  for (int i = 0; i < 4; ++i) KeyCap{.i = i}.draw(out);
  return out;
}

console::Operations key_bar_texts() {
  console::Operations out;
  TextPrinter texts(out, key_bar_style);
  for (const Caption& c : main_menu_captions) texts.text_at(c.column, c.row, c.text, c.style);
  texts.set(key_bar_style);
  return out;
}

console::Operations eye_twinkle_cycle() {
  return {
      Disc{XX1, YY1, 1, 15}, Disc{XX2, YY2, 1, 15}, Pause{twinkle_pause},
      Disc{XX1, YY1, 2, 0},  Disc{XX2, YY2, 2, 0},  Pause{twinkle_pause},
  };
}

}  // namespace kuimaru::menu
