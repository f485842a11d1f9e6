#pragma once

// The screen as the user sees it: the picture with the glyph pixels of the text layer over it.

#include <filesystem>
#include <vector>

#include "console/picture.hpp"
#include "console/text_layer.hpp"

namespace kuimaru::console {

// Writes the composited pixels of `rect` into `out`, a 640 x 432 row-major buffer.
void compose(const Picture& picture, const TextLayer& text, PixelRect rect, Pixel* out);

// One composited pixel.
Rgb screen_pixel(const Picture& picture, const TextLayer& text, int x, int y);

// The whole composited screen, 640 x 432 row-major.
std::vector<Pixel> composite(const Picture& picture, const TextLayer& text);

// Writes 640 x 432 pixels as an RGB PNG; throws std::runtime_error naming the file and cause.
void write_png(const std::filesystem::path& file, const std::vector<Pixel>& pixels);

}  // namespace kuimaru::console
