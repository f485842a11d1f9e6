#include "flow/key_bindings.hpp"

#include <stdexcept>

namespace kuimaru::flow {
namespace {

constexpr Action go_back = entry_action(EntryAction::Kind::Return);
constexpr Action closing(int entry) {
  return entry_action(EntryAction::Kind::Closing, entry);
}
constexpr Action launch(int entry) {
  return entry_action(EntryAction::Kind::Launch, entry);
}
constexpr std::nullopt_t none = std::nullopt;

// clang-format off
const KeyRow main_menu_row{open_category(1), open_category(2), open_category(3), open_category(4), none};

// A key bound to return acts exactly as F5.
const std::array<KeyRow, 4> category_rows{{
    // F1         F2       F3       F4          F5
    {go_back,     go_back, go_back, closing(4), go_back},  // traverse: " 放　射 "
    {go_back,     go_back, go_back, closing(4), go_back},  // intersection: " ３点垂線 "
    {go_back,     go_back, none,    none,       go_back},  // inverse
    {launch(1),   go_back, none,    none,       go_back},  // miscellaneous: " 座標面積 "
}};
// clang-format on

}  // namespace

const KeyRow& main_menu_keys() {
  return main_menu_row;
}

const KeyRow& category_keys(int k) {
  if (k < 1 || k > 4) throw std::out_of_range("no category " + std::to_string(k));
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
