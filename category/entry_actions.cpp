#include "category/entry_actions.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"

namespace kuimaru::category {
namespace {

using console::Box;
using console::Caption;
using console::Operations;
using console::Pause;
using console::Real;
using console::TextPrinter;
using console::TextStyle;
namespace palette = console::palette;

constexpr int flash_outlines = 20;
constexpr int flash_colour = palette::white;
constexpr int flash_pause = 5;
// The flash reaches over the ItemBox's shadow.
constexpr Real shadow_depth = 3;

// Only the foreground is given: the background and the text mode stay as the category menu
// left them.
constexpr TextStyle closing_style{palette::paint, std::nullopt};
constexpr TextStyle cheer_style{palette::green, std::nullopt};
constexpr TextStyle closing_end_style{palette::black, std::nullopt};
constexpr TextStyle start_failure_style{palette::light_red, 0};

// clang-format off
constexpr std::array<Caption, 3> closing_captions{{
    {30,  8, closing_style, "こんな感じです"},
    {10, 12, closing_style, "計算を体験してみたい方は直接アイコンをクリックして下さい。"},
    {10, 14, cheer_style,   "さあ、今日も元気で頑張りましょう！"},
}};
// clang-format on

constexpr console::Locate closing_cursor{2, 22};

constexpr std::string_view start_failure_text =
    "【KAZEMIRO.exeを起動できません。Ｆ５キ－を押して下さい。】";

}  // namespace

Operations row_flash(int k, int entry) {
  const menu::Category& board = menu::category(k);
  if (entry < 1 || entry > static_cast<int>(board.entries.size())) {
    throw std::out_of_range("category " + std::to_string(k) + " has no entry " +
                            std::to_string(entry));
  }
  const Real x1 = menu::item_key_box_left;
  const Real y1 = board.first_entry_top + menu::row_pitch * (entry - 1);
  const Real x2 = menu::item_box_left + board.item_box_width + shadow_depth;
  const Real y2 = y1 + menu::row_pitch;
  Operations out;
  // All twenty are drawn, also after the corners have crossed on the row's middle.
  for (Real I = 1; I <= flash_outlines; ++I) {
    out.push_back(Box{x1 + I, y1 + I, x2 - I, y2 - I, flash_colour});
    out.push_back(Pause{flash_pause});
  }
  return out;
}

// Every caption sets its style whole, also where it is in force already.
Operations closing_screen() {
  Operations out{console::Clear{0}};
  TextPrinter texts(out);
  for (const Caption& c : closing_captions) {
    texts.restate(c.style);
    texts.text_at(c.column, c.row, c.text);
  }
  out.push_back(closing_cursor);
  texts.restate(closing_end_style);
  out.push_back(console::Halt{});
  return out;
}

// Written where the category's prompt stands, over all of it.
Operations start_failure_notice() {
  Operations out;
  TextPrinter texts(out);
  texts.restate(start_failure_style);
  texts.text_at(menu::prompt_column, menu::prompt_row, start_failure_text);
  texts.restate(console::key_style);
  return out;
}

}  // namespace kuimaru::category
