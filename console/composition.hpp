#pragma once

// The screen as the user sees it: the picture with the glyph pixels of the text layer over it.

#include <vector>

#include "console/picture.hpp"
#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"
#include "console/text_layer.hpp"

namespace kuimaru::console {

// Writes the composited pixels of `rect` into `out`, a 640 x 432 row-major buffer.
void compose(const Picture& picture, const TextLayer& text, PixelRect rect, Pixel* out);

// One composited pixel.
Rgb screen_pixel(const Picture& picture, const TextLayer& text, int x, int y);

// The whole composited screen, 640 x 432 row-major.
std::vector<Pixel> composite(const Picture& picture, const TextLayer& text);

}  // namespace kuimaru::console
