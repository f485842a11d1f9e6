#pragma once

#include <cstddef>
#include <vector>

#include "console/operation.hpp"
#include "console/rgb.hpp"

namespace kuimaru::console {

// The screen of a console that has drawn nothing yet, what a window shows before its first
// picture: all white, made without drawing a picture.
inline std::vector<Pixel> blank_screen() {
  return std::vector<Pixel>(std::size_t{picture_width} * picture_height, pack(white));
}

}  // namespace kuimaru::console
