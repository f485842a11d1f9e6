#include "menu/menu_board.hpp"

#include <optional>

namespace kuimaru::menu {
namespace {

using console::Box;
using console::FilledBox;
using console::Line;
using console::TextPrinter;
namespace palette = console::palette;

constexpr int box_outline_colour = palette::yellow;
constexpr int board_shadow_colour = palette::yellow;
constexpr int connector_colour = palette::green;
constexpr int key_box_colour = palette::yellow;
constexpr int caption_box_colour = palette::light_green;

// clang-format off
constexpr std::array<MenuItem, 4> traverse_items{{
    {" Ｆ１ ", " 結　合 "},
    {" Ｆ２ ", " 閉　合 "},
    {" Ｆ３ ", " 連　続 "},
    {" Ｆ４ ", " 放　射 "},
}};
constexpr std::array<MenuItem, 4> intersection_items{{
    {" Ｆ１ ", " 2点2方向 "},
    {" Ｆ２ ", " 3点1方向 "},
    {" Ｆ３ ", " ４点交点 "},
    {" Ｆ４ ", " ３点垂線 "},
}};
constexpr std::array<MenuItem, 2> inverse_items{{
    {" Ｆ１ ", " 連続逆算 "},
    {" Ｆ２ ", " 放射逆算 "},
}};
constexpr std::array<MenuItem, 2> miscellaneous_items{{
    {" Ｆ１ ", " 座標面積 "},
    {" Ｆ２ ", " 隅切計算 "},
}};

// A main line on the label row from the caption box's shadow to the item key boxes, a spine at
// x 290 from the first entry to the last, and a branch to every other entry.
constexpr std::array<Connector, 5> traverse_connectors{{
    {268, 116, 312, 116}, {290,  98, 312,  98}, {290, 134, 312, 134}, {290, 152, 312, 152},
    {290,  98, 290, 152},
}};
constexpr std::array<Connector, 5> intersection_connectors{{
    {268, 206, 312, 206}, {290, 188, 312, 188}, {290, 224, 312, 224}, {290, 242, 312, 242},
    {290, 188, 290, 242},
}};
constexpr std::array<Connector, 3> inverse_connectors{{
    {290, 296, 312, 296}, {268, 278, 312, 278}, {290, 278, 290, 296},
}};
constexpr std::array<Connector, 3> miscellaneous_connectors{{
    {290, 350, 312, 350}, {268, 332, 312, 332}, {290, 332, 290, 350},
}};

constexpr bool with_its_box = true, with_the_texts = false;

constexpr std::array<Category, category_count> categories{{
// key label, label row and top, caption, first entry row and top, entries, ItemBox width, connectors,
// when the key label is printed
    {" Ｆ１ ", V + 1,  108, "ﾄﾗﾊﾞ-ｽ計算",  V,       90, traverse_items,      60, traverse_connectors,      with_the_texts},
    {" Ｆ２ ", V + 6,  198, " 交点計算",    V + 5,  180, intersection_items,  76, intersection_connectors,  with_the_texts},
    {" Ｆ３ ", V + 10, 270, " 逆 計 算 ",   V + 10, 270, inverse_items,       76, inverse_connectors,       with_its_box},
    {" Ｆ４ ", V + 13, 324, " 各種計算 ",   V + 13, 324, miscellaneous_items, 76, miscellaneous_connectors, with_its_box},
}};
// clang-format on

// A box followed by its three-pixel shadow below and to the right, each pair of lines one pixel
// right of and below the one before; the first pair lies on the box's own bottom and right edges.
Operations shadowed(const console::Operation& box, Real left, Real top, Real right, Real bottom,
                    int colour) {
  Operations out{box};
  for (int j = 0; j < 3; ++j) {
    out.push_back(Line{left + j, bottom + j, right + j, bottom + j, colour});
    out.push_back(Line{right + j, top + j, right + j, bottom + j, colour});
  }
  return out;
}

// One category of the board; `in_force` is the text style that the picture before it left.
Operations board_category(const Category& c, std::optional<console::TextStyle> in_force) {
  Operations out;
  TextPrinter texts(out, in_force);
  const auto entries = static_cast<int>(c.entries.size());
  const auto print_key_label = [&] {
    texts.text_at(category_key_column, c.label_row, c.key_label, console::key_style);
  };

  console::append(out, filled_shadow_box(category_key_box_left, c.label_top, category_key_box_width,
                                         key_box_colour));
  if (c.key_label_with_its_box) print_key_label();
  console::append(out, filled_shadow_box(category_caption_box_left, c.label_top,
                                         category_caption_box_width, caption_box_colour));
  for (int i = 0; i < entries; ++i) {
    console::append(out, shadow_box(item_key_box_left, c.first_entry_top, item_key_box_width,
                                    Real(i), board_shadow_colour));
  }
  for (int i = 0; i < entries; ++i) {
    console::append(out, shadow_box(item_box_left, c.first_entry_top, c.item_box_width, Real(i),
                                    board_shadow_colour));
  }
  for (const Connector& s : c.connectors) {
    out.push_back(Line{s.x1, s.y1, s.x2, s.y2, connector_colour});
  }

  if (!c.key_label_with_its_box) print_key_label();
  texts.text_at(category_caption_column, c.label_row, c.caption, category_caption_style);
  for (int i = 0; i < entries; ++i) {
    texts.text_at(item_key_column, c.first_entry_row + i, c.entries[i].key_label,
                  console::key_style);
  }
  for (int i = 0; i < entries; ++i) {
    texts.text_at(item_caption_column, c.first_entry_row + i, c.entries[i].caption,
                  item_caption_style);
  }
  return out;
}

}  // namespace

const Category& category(int k) {
  return categories.at(k - 1);
}

Operations shadow_box(Real Y, Real T, Real HABA, Real I, int C) {
  const Real top = T + row_pitch * I;
  const Real bottom = top + box_bottom_offset;
  const Real right = Y + HABA;
  return shadowed(Box{Y, top, right, bottom, box_outline_colour}, Y, top, right, bottom, C);
}

Operations filled_shadow_box(Real left, Real top, Real width, int fill_colour) {
  const Real bottom = top + box_bottom_offset;
  const Real right = left + width;
  return shadowed(FilledBox{left, top, right, bottom, fill_colour}, left, top, right, bottom,
                  palette::paint);
}

Operations menu_board() {
  Operations out;
  // The style that the screen before the board left is not known here; every category ends in
  // the entries' captions.
  std::optional<console::TextStyle> in_force;
  for (const Category& c : categories) {
    console::append(out, board_category(c, in_force));
    in_force = item_caption_style;
  }
  return out;
}

}  // namespace kuimaru::menu
