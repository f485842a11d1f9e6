#include "console/screen.hpp"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kuimaru::console {
namespace {

// The compositing rule: a set glyph bit shows in its cell's colour and hides the picture;
// everywhere else the picture shows through. A glyph takes pixel rows 1 to 16 of its cell; a
// double-byte glyph spans its lead and trail cells.
Pixel composed_pixel(const Picture& picture, const TextLayer& text, int x, int y) {
  const Cell& cell = text.cell(x / cell_width, y / cell_height);
  const int glyph_y = y % cell_height - 1;
  const int glyph_x = x % cell_width + (cell.part == CellPart::Trail ? cell_width : 0);
  if (cell.glyph && glyph_y >= 0 && glyph_y < glyph_height && cell.glyph->bit(glyph_x, glyph_y)) {
    return pack(cell.colour);
  }
  return picture.data()[y * picture_width + x];
}

}  // namespace

void compose(const Picture& picture, const TextLayer& text, PixelRect rect, Pixel* out) {
  const int x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1, picture_width);
  const int y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1, picture_height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) out[y * picture_width + x] = composed_pixel(picture, text, x, y);
  }
}

Rgb screen_pixel(const Picture& picture, const TextLayer& text, int x, int y) {
  return unpack(composed_pixel(picture, text, x, y));
}

std::vector<Pixel> composite(const Picture& picture, const TextLayer& text) {
  std::vector<Pixel> pixels(picture_width * picture_height);
  compose(picture, text, {0, 0, picture_width, picture_height}, pixels.data());
  return pixels;
}

// The PNG goes to a temporary file beside the target and is renamed over it once complete, so
// that a failed shot leaves no file, neither a partial one nor the temporary.
void write_png(const std::filesystem::path& file, const std::vector<Pixel>& pixels) {
  const auto failure = [&](const std::string& cause) {
    return std::runtime_error("cannot write " + file.string() + ": " + cause);
  };
  if (pixels.size() != static_cast<std::size_t>(picture_width) * picture_height) {
    throw failure(std::to_string(pixels.size()) + " pixels instead of " +
                  std::to_string(picture_width) + " x " + std::to_string(picture_height));
  }
  std::vector<png_byte> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const Pixel pixel : pixels) {
    const Rgb colour = unpack(pixel);
    rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
  }

  const std::filesystem::path temporary =
      file.string() + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out)
    throw failure(std::strerror(errno));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture_width;
  image.height = picture_height;
  image.format = PNG_FORMAT_RGB;
  std::string cause;
  if (!png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr))
    cause = image.message;
  png_image_free(&image);
  if (std::fclose(out) != 0 && cause.empty())
    cause = std::strerror(errno);
  std::error_code error;
  if (cause.empty()) {
    std::filesystem::rename(temporary, file, error);
    if (!error)
      return;
    cause = error.message();
  }
  std::filesystem::remove(temporary, error);
  throw failure(cause);
}

}  // namespace kuimaru::console
