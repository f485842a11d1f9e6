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

// An image of any size: a window as captured, an icon, a frame of an animation.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row-major
};

// Each writes an RGB PNG, whole or not at all; each throws std::runtime_error naming the file
// and the cause. The first writes the screen's 640 x 432 pixels.
void write_png(const std::filesystem::path& file, const std::vector<Pixel>& screen);
void write_png(const std::filesystem::path& file, const Image& image);

// Reads a PNG as RGB; throws std::runtime_error naming the file and the cause.
Image read_png(const std::filesystem::path& file);

}  // namespace kuimaru::console
