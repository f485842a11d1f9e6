#include "menu/menu_board.hpp"
namespace kuimaru::menu {
const Category& category(int) {
  static const Category none{};
  return none;
}
void ShadowBox::draw(Operations&) const {}
void FilledShadowBox::draw(Operations&) const {}
Operations menu_board() { return {}; }
}  // namespace kuimaru::menu
