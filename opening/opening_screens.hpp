#pragma once

// The opening: start-up settings, the welcome captions, the mascot's entrance, the title
// banner and the entrance badge.

#include <vector>

#include "console/operation.hpp"

namespace kuimaru::opening {

// The whole opening; it hands over with foreground 7, background 15, text mode 4 and palette
// entry 1 grey, the mascot at origin (519, 269).
console::Operations opening_screens();

// A piece of the opening and the routine that draws it, which a fault report names.
struct OpeningPiece {
  const char* routine;
  console::Operations operations;
};
// The opening in its pieces, in order: start_up_settings, welcome_captions, for each of the
// four entrance frames entrance_frame and mascot_figure, title_banner, entrance_badge.
// opening_screens() is their operations one after another.
std::vector<OpeningPiece> opening_pieces();

// The grey that the title banner puts into palette entry 1; the menus' shadows and texts show
// it from then on.
inline constexpr console::PaletteEntry banner_grey{console::palette::paint, 150, 150, 150};

// The TitleBanner: the grey banner at the top, left edge PPX, top edge PPY, width TX, with its
// four-pixel green shadow and its three captions. Sets palette entry 1 to the grey first.
console::Operations title_banner(console::Real PPX = 112, console::Real PPY = 12,
                                 console::Real TX = 228);

// The EntranceBadge: the green badge under the mascot with its two-pixel grey shadow and its
// caption; draws in the grey as the banner left it.
console::Operations entrance_badge();

}  // namespace kuimaru::opening
