#include "menu/key_bar.hpp"

#include <array>
#include <cstddef>

#include "menu/menu_board.hpp"

namespace kuimaru::menu {
namespace {

using console::Box;
using console::Caption;
using console::Disc;
using console::FilledBox;
using console::Line;
using console::Pause;
using console::TextPrinter;
using console::TextStyle;
namespace palette = console::palette;

constexpr Real cap_pitch = 88;
constexpr Real cap_top = 412;
constexpr Real cap_face_bottom = 429;
constexpr Real screen_bottom = 431;
constexpr Real right_edge_past_SP2 = 76;
constexpr Real white_area_past_SP2 = 16;
constexpr int bevel_lines = 3;

constexpr int cap_face_colour = palette::yellow;
constexpr int cap_white_area_colour = palette::white;
constexpr int cap_outline_colour = palette::paint;

constexpr TextStyle notice_heading_style{palette::green, 4};
constexpr TextStyle notice_style{palette::light_red, 0};
constexpr TextStyle prompt_style{palette::paint, 0};

// Blanks over columns 0 to 52 of the key-bar row, where a category's key bar left its captions.
constexpr std::size_t key_bar_blank_run = 53;

// The key bar's captions, the notice and the prompt, in printing order.
// clang-format off
constexpr std::array<Caption, 9> main_menu_captions{{
    { 2, 23, console::key_style,   "F1 ﾄﾗﾊﾞ- "},
    {13, 23, console::key_style,   "F2 交 点"},
    {24, 23, console::key_style,   "F3 逆計算"},
    {35, 23, console::key_style,   "F4 各 種"},
    {59,  1, notice_heading_style, "ご注意！"},
    {50,  2, notice_style,         "体験版では放射トラバ-ス　 "},
    {50,  3, notice_style,         "３点垂線、座標面積のみです"},
    { 7, 21, prompt_style,         "    キ－ボ－ドの"},
    { 7, 22, prompt_style,         "【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】          "},
}};
// clang-format on

// The highlight points in the mascot's eyes, and the pause of each phase of the twinkle.
constexpr Real XX1 = 574, YY1 = 333, XX2 = 555, YY2 = 330;
constexpr int twinkle_pause = 10;

}  // namespace

console::Operations key_cap(int i, Real SP1, Real SP2) {
  const Real offset = cap_pitch * Real(i);
  const Real x0 = SP1 + offset;
  const Real x1 = SP2 + right_edge_past_SP2 + offset;
  const Real xw = SP2 + white_area_past_SP2 + offset;
  console::Operations out{
      FilledBox{x0, cap_top, x1, cap_face_bottom, cap_face_colour},
      FilledBox{x0, cap_top, xw, cap_face_bottom, cap_white_area_colour},
      Box{x0, cap_top, x1, cap_face_bottom, cap_outline_colour},
  };
  // The bevel: below, each line one pixel further right; to the right, each one pixel lower,
  // all down to the screen's bottom row.
  for (int j = 0; j < bevel_lines; ++j) {
    out.push_back(Line{x0 + j, cap_face_bottom + j, x1, cap_face_bottom + j, cap_outline_colour});
  }
  for (int j = 0; j < bevel_lines; ++j) {
    out.push_back(Line{x1 + j, cap_top + j, x1 + j, screen_bottom, cap_outline_colour});
  }
  return out;
}

console::PixelRect key_cap_area(int i, Real SP1, Real SP2) {
  const Real offset = cap_pitch * Real(i);
  const Real right_bevel = SP2 + right_edge_past_SP2 + offset + (bevel_lines - 1);
  return {static_cast<int>(SP1 + offset), static_cast<int>(cap_top),
          static_cast<int>(right_bevel) + 1, static_cast<int>(screen_bottom) + 1};
}

std::vector<console::KeyCapArea> key_cap_areas(int count) {
  std::vector<console::KeyCapArea> caps;
  for (int i = 0; i < count; ++i) caps.push_back({key_cap_area(i), i + 1});
  return caps;
}

console::Operations key_bar_caps() {
  console::Operations out;
  // The blanks go out in the style the board left.
  TextPrinter texts(out, item_caption_style);
  texts.text_at(0, key_bar_row, console::blanks(key_bar_blank_run));
  texts.set(console::key_style);
  for (int i = 0; i < category_count; ++i) console::append(out, key_cap(i));
  return out;
}

console::Operations key_bar_texts() {
  console::Operations out;
  TextPrinter texts(out, console::key_style);
  for (const Caption& c : main_menu_captions) texts.text_at(c.column, c.row, c.text, c.style);
  texts.set(console::key_style);
  return out;
}

console::Operations eye_twinkle_cycle() {
  return {
      Disc{XX1, YY1, 1, palette::white}, Disc{XX2, YY2, 1, palette::white}, Pause{twinkle_pause},
      Disc{XX1, YY1, 2, palette::black}, Disc{XX2, YY2, 2, palette::black}, Pause{twinkle_pause},
  };
}

}  // namespace kuimaru::menu
