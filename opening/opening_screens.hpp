#pragma once

// The opening: start-up settings, the welcome captions, the mascot's entrance, the title
// banner and the entrance badge.

#include "console/operation.hpp"

namespace kuimaru::opening {

// The whole opening; it hands over with foreground 7, background 15, text mode 4 and palette
// entry 1 grey, the mascot at origin (519, 269).
console::Operations opening_screens();

// The grey title banner at the top, left edge PPX, top edge PPY, width TX, with its four-pixel
// shadow in colour 2 and its three captions. Sets palette entry 1 to the grey first.
struct TitleBanner {
  console::Real PPX = 112;
  console::Real PPY = 12;
  console::Real TX = 228;
  void draw(console::Operations& out) const;
};

// The colour-2 badge under the mascot with its two-pixel grey shadow and its caption; draws in
// colour 1 as the banner left it.
struct EntranceBadge {
  void draw(console::Operations& out) const;
};

}  // namespace kuimaru::opening
