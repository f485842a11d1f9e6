#include "flow/key_bindings.hpp"

#include <stdexcept>

#include "menu/menu_board.hpp"

namespace kuimaru::flow {
namespace {

using enum EntryAction::Kind;
constexpr std::nullopt_t none = std::nullopt;

// One category's row: its actions, each an action of that category.
struct EntryKey {
  EntryAction::Kind kind;
  int entry = 0;
};
constexpr KeyRow keys_of(int k, std::array<std::optional<EntryKey>, function_keys> keys) {
  KeyRow row;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i]) row[i] = entry_action(k, keys[i]->kind, keys[i]->entry);
  }
  return row;
}
constexpr EntryKey go_back{Return};
constexpr EntryKey closing(int entry) {
  return {Closing, entry};
}
constexpr EntryKey launch(int entry) {
  return {Launch, entry};
}

// clang-format off
const KeyRow main_menu_row{open_category(1), open_category(2), open_category(3), open_category(4), none};

// A key bound to return acts exactly as F5.
const std::array<KeyRow, menu::category_count> category_rows{{
    //         F1         F2       F3       F4          F5
    keys_of(1, {go_back,   go_back, go_back, closing(4), go_back}),  // traverse: " 放　射 "
    keys_of(2, {go_back,   go_back, go_back, closing(4), go_back}),  // intersection: " ３点垂線 "
    keys_of(3, {go_back,   go_back, none,    none,       go_back}),  // inverse
    keys_of(4, {launch(1), go_back, none,    none,       go_back}),  // miscellaneous: " 座標面積 "
}};
// clang-format on

}  // namespace

const KeyRow& main_menu_keys() {
  return main_menu_row;
}

const KeyRow& category_keys(int k) {
  if (k < 1 || k > menu::category_count)
    throw std::out_of_range("no category " + std::to_string(k));
  return category_rows[static_cast<std::size_t>(k - 1)];
}

std::string to_string(const Action& action) {
  if (action.kind == Action::Kind::OpenCategory) {
    return "category " + std::to_string(action.category);
  }
  switch (action.entry.kind) {
    case EntryAction::Kind::Launch:
      return "launch";
    case EntryAction::Kind::Closing:
      return "closing";
    case EntryAction::Kind::Return:
      break;
  }
  return "return";
}

}  // namespace kuimaru::flow
