#include "console/screen.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

// PNGs are encoded into and decoded from memory only: the files are read and written here.
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "console/file_output.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

// The glyph bits that a cell shows on a pixel row of its own (0 to 17), leftmost pixel in
// bit 7. A glyph takes pixel rows 1 to 16 of its cell; a double-byte glyph spans its lead and
// trail cells.
unsigned cell_row_bits(const Cell& cell, int y_in_cell) {
  const int glyph_y = y_in_cell - 1;
  if (!cell.glyph || glyph_y < 0 || glyph_y >= glyph_height) {
    return 0;
  }
  return cell.glyph->rows[glyph_y * cell.glyph->columns + (cell.part == CellPart::Trail ? 1 : 0)];
}

// The compositing rule for the pixels x0 <= x < x1 of row y that lie in one cell, whose
// picture is already at `out` (pixel x0): a set glyph bit shows in the cell's colour and
// hides the picture; everywhere else the picture shows through.
void overlay_cell(const TextLayer& text, int y, int x0, int x1, Pixel* out) {
  const Cell& cell = text.cell(x0 / cell_width, y / cell_height);
  const int first = x0 % cell_width;
  // The cell's bits from pixel x0 to x1, the leftmost in bit 7.
  unsigned bits = (cell_row_bits(cell, y % cell_height) << first) & 0xFF;
  bits &= 0xFF00u >> (x1 - x0);
  if (bits == 0) return;
  const Pixel ink = pack(cell.colour);
  for (; bits != 0; bits &= bits - 1) out[cell_width - 1 - std::countr_zero(bits)] = ink;
}

}  // namespace

// Row by row: the picture is copied whole, then the cells with glyph bits on that row are
// drawn over it.
void compose(const Picture& picture, const TextLayer& text, PixelRect rect, Pixel* out) {
  const int x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1, picture_width);
  const int y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1, picture_height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    Pixel* row = out + y * picture_width;
    std::copy(picture.data() + y * picture_width + x0, picture.data() + y * picture_width + x1,
              row + x0);
    for (int x = x0; x < x1;) {
      const int cell_end = std::min(x1, (x / cell_width + 1) * cell_width);
      overlay_cell(text, y, x, cell_end, row + x);
      x = cell_end;
    }
  }
}

Rgb screen_pixel(const Picture& picture, const TextLayer& text, int x, int y) {
  Pixel pixel = pack(picture.pixel(x, y));
  overlay_cell(text, y, x, x + 1, &pixel);
  return unpack(pixel);
}

std::vector<Pixel> composite(const Picture& picture, const TextLayer& text) {
  std::vector<Pixel> pixels(picture_width * picture_height);
  compose(picture, text, {0, 0, picture_width, picture_height}, pixels.data());
  return pixels;
}

std::vector<Pixel> blank_screen() {
  return std::vector<Pixel>(picture_width * picture_height, pack(white));
}

namespace {

std::runtime_error write_failure(const std::filesystem::path& file, const std::string& cause) {
  return std::runtime_error("cannot write " + utf8_string(file) + ": " + cause);
}

std::runtime_error read_failure(const std::filesystem::path& file, const std::string& cause) {
  return std::runtime_error("cannot read " + utf8_string(file) + ": " + cause);
}

// The encoder hands the PNG over in pieces.
void append_bytes(void* png, void* data, int size) {
  auto& bytes = *static_cast<std::vector<unsigned char>*>(png);
  const auto* piece = static_cast<const unsigned char*>(data);
  bytes.insert(bytes.end(), piece, piece + size);
}

std::vector<unsigned char> read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw read_failure(file, std::strerror(errno));
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (in.bad()) throw read_failure(file, std::strerror(errno));
  return bytes;
}

}  // namespace

// The whole PNG is encoded in memory first, so that nothing reaches the file unless the
// encoding succeeded.
std::vector<unsigned char> encode_png(const std::filesystem::path& file, const Image& image) {
  const int width = image.width, height = image.height;
  const std::vector<Pixel>& pixels = image.pixels;
  if (width < 1 || height < 1 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw write_failure(file, std::to_string(pixels.size()) + " pixels instead of " +
                                  std::to_string(width) + " x " + std::to_string(height));
  }
  const int channels = image.alpha ? 4 : 3;
  std::vector<unsigned char> samples;
  samples.reserve(pixels.size() * channels);
  for (const Pixel pixel : pixels) {
    const Rgb colour = unpack(pixel);
    samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
    if (image.alpha) samples.push_back(opacity(pixel));
  }
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(append_bytes, &png, width, height, channels, samples.data(),
                              width * channels)) {
    throw write_failure(file, "the PNG encoder failed");
  }
  return png;
}

void write_png(const std::filesystem::path& file, const std::vector<Pixel>& screen) {
  write_png(file, Image{picture_width, picture_height, screen});
}

void write_png(const std::filesystem::path& file, const Image& image) {
  write_whole_file(file, encode_png(file, image));
}

Image read_png(const std::filesystem::path& file) {
  const std::vector<unsigned char> bytes = read_whole_file(file);
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw read_failure(file, "too large for a PNG");
  }
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels)) {
    throw read_failure(file, stbi_failure_reason());
  }
  // Grey with alpha has 2 channels, colour with alpha 4.
  const bool alpha = channels == 2 || channels == 4;
  const int wanted = alpha ? 4 : 3;
  const std::unique_ptr<unsigned char, void (*)(void*)> samples(
      stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, wanted),
      stbi_image_free);
  if (!samples) throw read_failure(file, stbi_failure_reason());

  Image image{width, height, {}, alpha};
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const unsigned char* source = samples.get();
  for (Pixel& pixel : image.pixels) {
    pixel = pack({source[0], source[1], source[2]});
    if (alpha) pixel = with_opacity(pixel, source[3]);
    source += wanted;
  }
  return image;
}

}  // namespace kuimaru::console
