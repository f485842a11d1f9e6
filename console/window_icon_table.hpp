#pragma once

// The window's icon as a table of pixels, drawn from the mascot's figure when the program is
// built, so that opening a window draws nothing.

#include <cstdint>

namespace kuimaru::console {

struct WindowIconTable {
  int size = 0;                           // a square of `size` x `size`
  const std::uint32_t* pixels = nullptr;  // row-major, 0xAARRGGBB, alpha 0 around the figure
};

extern const WindowIconTable window_icon_table;

}  // namespace kuimaru::console
