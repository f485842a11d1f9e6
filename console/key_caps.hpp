#pragma once

// The key caps that the screen shows, which a click or a touch presses as the keyboard would:
// the one mapping from a point of the screen to a function key, whatever reports the point (a
// window's click, a page's tap).

#include <optional>
#include <vector>

#include "console/pixel_rect.hpp"

namespace kuimaru::console {

// A key cap on the screen: a click or a touch inside `area` is a press of F`key`.
struct KeyCapArea {
  PixelRect area;
  int key = 0;
  friend constexpr bool operator==(const KeyCapArea&, const KeyCapArea&) = default;
};

// A cap counts from the moment it is drawn until graphics are drawn over any of it (an erase
// box, a clear, the outlines of its own press); text over a cap leaves it a cap. A point maps
// to the caps as the screen last showed them, not to those drawn since.
class KeyCaps {
 public:
  // `caps` have just been drawn, in place of every cap before.
  void drawn(std::vector<KeyCapArea> caps);
  // Graphics have been drawn over `area`.
  void drawn_over(PixelRect area);
  // What has been drawn now shows on the screen.
  void shown() {
    if (!changed_) return;
    shown_ = drawn_;
    changed_ = false;
  }

  bool any_drawn() const { return !drawn_.empty(); }

  // The key of the cap shown at `point`; nothing where no cap shows.
  std::optional<int> key_at(ScreenPoint point) const;

 private:
  std::vector<KeyCapArea> drawn_, shown_;
  bool changed_ = false;  // drawn_ since shown()
};

}  // namespace kuimaru::console
