#include "category/category_transition.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"

namespace kuimaru::category {
namespace {

using console::Box;
using console::FilledBox;
using console::Operations;
using console::Pause;
using console::Real;
using console::TextPrinter;
using console::TextStyle;
namespace palette = console::palette;

// A short constant list of at most N items, written in place in the table.
template <typename T, std::size_t N>
class UpTo {
 public:
  constexpr UpTo() = default;
  constexpr UpTo(std::initializer_list<T> items) : size_(items.size()) {
    if (items.size() > N) throw std::length_error("too many items");
    std::copy(items.begin(), items.end(), items_.begin());
  }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }

 private:
  std::array<T, N> items_{};
  std::size_t size_ = 0;
};

struct Rect {
  Real x1, y1, x2, y2;
};

// The top and bottom pixel rows of a stretch of the board that the sweep hatches.
struct Band {
  Real top, bottom;
};

// Where the right edge of a sweep outline stands at step I: 450 - I, or 450 - I/2.
enum class RightEdge { MinusI, MinusHalfI };

struct SweepPass {
  Real limit;  // the last I is the largest odd number not above it
  UpTo<Band, 2> bands;
  RightEdge right_edge;
  std::optional<int> pause;  // after each step
};

constexpr std::optional<int> no_pause = std::nullopt;
constexpr std::optional<std::string_view> board_label = std::nullopt;

// The transition's own values of a category; the board's (the label top TC, the entries from
// TI with their count NI and ItemBox width W, the texts) are read from menu::category.
struct CategoryTransitionRow {
  Real XL, XR;  // the bases of the KeyCapPress outlines
  UpTo<Rect, 2> erase_boxes;
  UpTo<SweepPass, 2> sweep_passes;
  std::optional<std::string_view> label_text;  // none: the board's key label
  std::size_t blank_run;                       // blanks over the key-bar row from column 0
  std::array<std::string_view, 5> key_bar_captions;
  std::string_view prompt;
};

using CategoryTransitionTable = std::array<CategoryTransitionRow, menu::category_count>;

using enum RightEdge;

// clang-format off
constexpr CategoryTransitionTable category_transition_table{{
    // Traverse (F1)
    {13, 95,
     {{102, 411, 415, 431}},
     {{94, {{180, 360}}, MinusI, 1}},
     "Ｆ１",
     65,
     {"F1 結 合 ", "F2 閉 合", "F3 連 続", "F4 放 射", "F5初期画面"},
     "【Ｆ４かＦ５キ－のみを押して下さい。】          "},
    // Intersection (F2)
    {101, 188,
     {{190, 411, 415, 431}, {14, 411, 101, 431}},
     {{45, {{90, 162}, {270, 360}}, MinusI, 1}},
     board_label,
     54,
     {"F1 2点2方", "F2 3点1方", "F3 4点交点", "F4 3点垂線", "F5初期画面"},
     "【Ｆ４かＦ５キ－を押して下さい。】              "},
    // Inverse (F3)
    {189, 276,
     {{278, 411, 415, 431}, {14, 411, 183, 431}},
     {{45, {{90, 162}, {180, 252}}, MinusI,     1},
      {20, {{324, 360}},            MinusHalfI, no_pause}},
     board_label,
     54,
     {"F1 連  続", "F2 放　射", "F3 未使用", "F4 未使用", "F5初期画面"},
     "【お使いになれませんＦ５キ－を押して下さい。】          "},
    // Miscellaneous (F4)
    {277, 415,
     {{14, 411, 272, 431}},
     {{110, {{90, 306}}, MinusI, 1}},
     board_label,
     54,
     {"F1 座  標", "F2 隅  切", "F3 未使用", "F4 未使用", "F5初期画面"},
     "【Ｆ１かＦ５キ－を押して下さい。】          "},
}};
// clang-format on

constexpr int press_outlines = 20;
constexpr Real press_top_base = 411;
constexpr Real press_bottom_base = 432;
constexpr Real sweep_left_base = 120;
constexpr Real sweep_right_base = 450;
constexpr int press_colour = palette::white;
constexpr int erase_colour = palette::white;
constexpr int sweep_colour = palette::yellow;

// The blank over the chosen category's key box takes its shadow too.
constexpr Real key_box_blank_left = 120;
constexpr Real key_box_blank_right = 174;
constexpr Real key_box_blank_height = 18;

constexpr int key_box_blank_colour = palette::white;
constexpr int caption_box_colour = palette::magenta;
constexpr int item_key_box_colour = palette::yellow;
constexpr int item_box_colour = palette::light_green;
constexpr int highlighted_shadow_colour = palette::paint;

constexpr TextStyle highlight_style{palette::light_grey, 4};
constexpr TextStyle prompt_style{palette::paint, 0};

constexpr int first_caption_column = 2;
constexpr int caption_pitch = 11;  // text columns from one key cap to the next

const CategoryTransitionRow& transition_row(int k) {
  return category_transition_table.at(static_cast<std::size_t>(k - 1));
}

Real right_edge(RightEdge rule, Real I) {
  return rule == MinusI ? sweep_right_base - I : sweep_right_base - I / 2;
}

// White outlines closing in on the pressed key cap, with no pause between them.
Operations key_cap_press(const CategoryTransitionRow& row) {
  Operations out;
  for (Real I = 1; I <= press_outlines; ++I) {
    out.push_back(
        Box{row.XL + I, press_top_base + I, row.XR - I, press_bottom_base - I, press_colour});
  }
  return out;
}

// Every pass runs to its limit, also after the corners of its outlines have crossed.
Operations category_sweep(const CategoryTransitionRow& row) {
  Operations out;
  for (const SweepPass& pass : row.sweep_passes) {
    for (Real I = 1; I <= pass.limit; I += 2) {
      for (const Band& band : pass.bands) {
        out.push_back(Box{sweep_left_base + I, band.top + I, right_edge(pass.right_edge, I),
                          band.bottom - I, sweep_colour});
      }
      if (pass.pause) out.push_back(Pause{*pass.pause});
    }
  }
  return out;
}

// The entries' boxes filled, with grey shadows in place of the board's yellow ones.
Operations highlighted_boxes(const menu::Category& board, Real left, Real width, int fill_colour) {
  Operations out;
  const auto entries = static_cast<int>(board.entries.size());
  for (Real I = 0; I < entries; ++I) {
    const Real top = board.first_entry_top + menu::row_pitch * I;
    out.push_back(FilledBox{left, top, left + width, top + menu::box_bottom_offset, fill_colour});
    console::append(
        out, menu::shadow_box(left, board.first_entry_top, width, I, highlighted_shadow_colour));
  }
  return out;
}

void entry_texts(TextPrinter& texts, const menu::Category& board, int column,
                 std::string_view menu::MenuItem::*text) {
  for (std::size_t i = 0; i < board.entries.size(); ++i) {
    texts.text_at(column, board.first_entry_row + static_cast<int>(i), board.entries[i].*text);
  }
}

}  // namespace

// Every text style is set whole, also where it is in force already.
Operations category_transition(int k) {
  const CategoryTransitionRow& row = transition_row(k);
  const menu::Category& board = menu::category(k);
  const Real TC = board.label_top;
  Operations out;
  TextPrinter texts(out);

  console::append(out, key_cap_press(row));
  out.push_back(Pause{WAITIME});
  for (const Rect& r : row.erase_boxes) {
    out.push_back(FilledBox{r.x1, r.y1, r.x2, r.y2, erase_colour});
  }
  console::append(out, category_sweep(row));

  out.push_back(FilledBox{key_box_blank_left, TC, key_box_blank_right, TC + key_box_blank_height,
                          key_box_blank_colour});
  texts.restate(highlight_style);
  texts.text_at(menu::category_key_column, board.label_row,
                row.label_text.value_or(board.key_label));
  out.push_back(FilledBox{menu::category_caption_box_left, TC,
                          menu::category_caption_box_left + menu::category_caption_box_width,
                          TC + menu::box_bottom_offset, caption_box_colour});
  texts.text_at(menu::category_caption_column, board.label_row, board.caption);

  console::append(out, highlighted_boxes(board, menu::item_key_box_left, menu::item_key_box_width,
                                         item_key_box_colour));
  console::append(
      out, highlighted_boxes(board, menu::item_box_left, board.item_box_width, item_box_colour));
  texts.restate(console::key_style);
  entry_texts(texts, board, menu::item_key_column, &menu::MenuItem::key_label);
  texts.restate(highlight_style);
  entry_texts(texts, board, menu::item_caption_column, &menu::MenuItem::caption);

  texts.text_at(0, menu::key_bar_row, console::blanks(row.blank_run));
  texts.restate(console::key_style);
  for (int i = 0; i < key_bar_caps; ++i) console::append(out, menu::key_cap(i));
  for (int i = 0; i < key_bar_caps; ++i) {
    texts.text_at(first_caption_column + caption_pitch * i, menu::key_bar_row,
                  row.key_bar_captions[static_cast<std::size_t>(i)]);
  }
  return out;
}

Operations category_prompt(int k) {
  Operations out;
  TextPrinter texts(out);
  texts.restate(prompt_style);
  texts.text_at(menu::prompt_column, menu::prompt_row, transition_row(k).prompt);
  texts.restate(console::key_style);
  return out;
}

}  // namespace kuimaru::category
