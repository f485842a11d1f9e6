#pragma once

// The menu board: the four calculation categories with their entries, drawn as filled and
// outlined boxes with three-pixel shadows, joined by connector lines. The category menus draw
// parts of it again, highlighted, with the same geometry, texts and ShadowBox.

#include <array>
#include <span>
#include <string_view>

#include "console/operation.hpp"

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
  int label_row;
  Real label_top;  // top y of the CategoryKeyBox and the CategoryCaptionBox
  std::string_view caption;
  int first_entry_row;
  Real first_entry_top;
  std::span<const MenuItem> entries;
  Real item_box_width;
  std::span<const Connector> connectors;  // in drawing order
};

// Category k (1 traverse, 2 intersection, 3 inverse, 4 miscellaneous).
const Category& category(int k);

// An outlined box in colour 14 with a three-pixel shadow in colour C below and to the right:
// left Y, top T + 18 I, width HABA.
struct ShadowBox {
  Real Y, T, HABA, I;
  int C;
  void draw(Operations& out) const;
};

// A filled box with a three-pixel grey shadow, as the category key and caption boxes are.
struct FilledShadowBox {
  Real left, top, width;
  int fill_colour;
  void draw(Operations& out) const;
};

// Draws the whole board, categories 1 to 4, leaving colour 1 and text mode 0 in force.
Operations menu_board();

}  // namespace kuimaru::menu
