#pragma once

// The menu board: the four calculation categories with their entries, drawn as filled and
// outlined boxes with three-pixel shadows, joined by connector lines. The category menus draw
// parts of it again, highlighted, with the same geometry, texts and ShadowBox.

#include <array>
#include <span>
#include <string_view>

#include "console/operation.hpp"
#include "console/text_style.hpp"

namespace kuimaru::menu {

using console::Operations;
using console::Real;

// The board's text origin (column, row) and the pitch of its rows in pixels.
inline constexpr int H = 15;
inline constexpr int V = 5;
inline constexpr int row_pitch = 18;

// Left edges and widths of the four columns of boxes.
inline constexpr Real category_key_box_left = 122;
inline constexpr Real category_key_box_width = 46;
inline constexpr Real category_caption_box_left = 176;
inline constexpr Real category_caption_box_width = 88;
inline constexpr Real item_key_box_left = 314;
inline constexpr Real item_key_box_width = 46;
inline constexpr Real item_box_left = 370;

// Every board box is 16 pixels high, inside the text row of the caption it frames.
inline constexpr Real box_bottom_offset = 15;

// The text columns of the four columns, relative to H.
inline constexpr int category_key_column = H;
inline constexpr int category_caption_column = H + 8;
inline constexpr int item_key_column = H + 24;
inline constexpr int item_caption_column = H + 31;

inline constexpr console::TextStyle category_caption_style{console::palette::light_grey, 4};
inline constexpr console::TextStyle item_caption_style{console::palette::paint,
                                                       0};  // the board ends in it

struct MenuItem {
  std::string_view key_label;
  std::string_view caption;
};

// One straight segment of a category's comb of connector lines.
struct Connector {
  Real x1, y1, x2, y2;
};

struct Category {
  std::string_view key_label;
  int label_row;   // text row of the key label and the caption
  Real label_top;  // top y of the CategoryKeyBox and the CategoryCaptionBox
  std::string_view caption;
  int first_entry_row;   // entry i (from 0) lies on first_entry_row + i, its top at
  Real first_entry_top;  // first_entry_top + row_pitch * i
  std::span<const MenuItem> entries;
  Real item_box_width;
  std::span<const Connector> connectors;  // in drawing order
  bool key_label_with_its_box;            // printed as soon as its box stands, not with the texts
};

// The board's categories, 1 to category_count.
inline constexpr int category_count = 4;

// Category k (1 traverse, 2 intersection, 3 inverse, 4 miscellaneous).
const Category& category(int k);

// The ShadowBox: an outlined yellow box with a three-pixel shadow in colour C below and to the
// right: left Y, top T + 18 I, width HABA.
Operations shadow_box(Real Y, Real T, Real HABA, Real I, int C);

// A filled box with a three-pixel grey shadow, as the category key and caption boxes are.
Operations filled_shadow_box(Real left, Real top, Real width, int fill_colour);

// The whole board, its categories in order, leaving item_caption_style in force.
Operations menu_board();

}  // namespace kuimaru::menu
