/*
 * Keeps the caps drawn apart from the caps shown: drawing and overdrawing alter drawn_, while
 * key_at searches shown_, where the first cap containing the point wins.
 */
#include "console/key_caps.hpp"

#include <algorithm>
#include <utility>

namespace kuimaru::console {

void KeyCaps::drawn(std::vector<KeyCapArea> caps) {
  drawn_ = std::move(caps);
  changed_ = true;
}

void KeyCaps::drawn_over(PixelRect area) {
  // Without a removal the flag stays as it was, which spares shown() a copy.
  if (std::erase_if(drawn_, [&](const KeyCapArea& cap) { return cap.area.overlaps(area); }) != 0)
    changed_ = true;
}

std::optional<int> KeyCaps::key_at(ScreenPoint point) const {
  const auto cap = std::find_if(shown_.begin(), shown_.end(),
                                [&](const KeyCapArea& c) { return c.area.contains(point); });
  if (cap == shown_.end()) return std::nullopt;
  return cap->key;
}

}  // namespace kuimaru::console
