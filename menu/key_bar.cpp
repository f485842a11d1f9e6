#include "menu/key_bar.hpp"
namespace kuimaru::menu {
void KeyCap::draw(console::Operations&) const {}
console::Operations key_bar_caps() { return {}; }
console::Operations key_bar_texts() { return {}; }
console::Operations eye_twinkle_cycle() { return {console::Pause{10}, console::Pause{10}}; }
}  // namespace kuimaru::menu
