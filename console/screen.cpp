#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/file_output.hpp"
#include "console/png_deflate.hpp"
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

// A picture of few colours, as every screen is, is written with a palette: a third or a sixth
// of the samples to deflate, for the same pixels.
constexpr std::size_t most_palette_colours = 256;

// The CRC-32 of PNG's chunks (the polynomial 0xEDB88320, reflected), a byte at a time.
constexpr auto crc_table = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc_of(const unsigned char* bytes, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = crc_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Fills `rows` with the image's rows, each a filter byte (none) and the pixels' indices in
// the palette, one byte each; the palette is the colours in the order they first appear.
// False when the image has more colours than a palette holds.
bool index_rows(const std::vector<Pixel>& pixels, std::size_t width,
                std::vector<unsigned char>& rows, std::vector<Pixel>& palette) {
  // Open addressing over the colours seen, keyed by the colour with a bit above its 24.
  constexpr std::size_t slots = 1024;
  constexpr Pixel empty = 0, seen = 1u << 24;
  std::array<Pixel, slots> keys{};
  std::array<unsigned char, slots> values{};
  rows.resize(pixels.size() + pixels.size() / width);
  unsigned char* out = rows.data();
  Pixel last = empty;
  unsigned char last_index = 0;
  for (auto row = pixels.begin(); row != pixels.end(); row += static_cast<std::ptrdiff_t>(width)) {
    *out++ = 0;
    for (auto pixel = row; pixel != row + static_cast<std::ptrdiff_t>(width); ++pixel) {
      const Pixel key = (*pixel & 0xFFFFFFu) | seen;
      if (key != last) {
        std::size_t slot = (key * 2654435761u) >> 22;  // the top 10 bits
        while (keys[slot] != empty && keys[slot] != key) slot = (slot + 1) % slots;
        if (keys[slot] == empty) {
          if (palette.size() == most_palette_colours) return false;
          keys[slot] = key;
          values[slot] = static_cast<unsigned char>(palette.size());
          palette.push_back(key & 0xFFFFFFu);
        }
        last = key;
        last_index = values[slot];
      }
      *out++ = last_index;
    }
  }
  return true;
}

// Packs rows of byte indices, in place, to two indices a byte (for at most 16 colours).
void pack_to_4_bits(std::vector<unsigned char>& rows, std::size_t width, std::size_t height) {
  const std::size_t packed_width = (width + 1) / 2;
  for (std::size_t y = 0; y < height; ++y) {
    const unsigned char* from = rows.data() + y * (width + 1) + 1;
    unsigned char* to = rows.data() + y * (packed_width + 1);
    *to++ = 0;
    for (std::size_t x = 0; x < width; x += 2) {
      const unsigned right = x + 1 < width ? from[x + 1] : 0;
      *to++ = static_cast<unsigned char>(from[x] << 4 | right);
    }
  }
  rows.resize((packed_width + 1) * height);
}

// The rows of RGB or RGBA samples, each after its filter byte (none).
void sample_rows(const std::vector<Pixel>& pixels, std::size_t width, bool alpha,
                 std::vector<unsigned char>& rows) {
  rows.clear();
  for (auto row = pixels.begin(); row != pixels.end(); row += static_cast<std::ptrdiff_t>(width)) {
    rows.push_back(0);
    for (auto pixel = row; pixel != row + static_cast<std::ptrdiff_t>(width); ++pixel) {
      const Rgb colour = unpack(*pixel);
      rows.insert(rows.end(), {colour.red, colour.green, colour.blue});
      if (alpha) rows.push_back(opacity(*pixel));
    }
  }
}

void append_big_endian(std::vector<unsigned char>& png, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    png.push_back(static_cast<unsigned char>(value >> shift));
  }
}

// A chunk: its length, type and data, and the CRC of type and data. `write_data` appends the
// data to the PNG.
template <typename WriteData>
void append_chunk(std::vector<unsigned char>& png, const char (&type)[5], WriteData write_data) {
  const std::size_t length_at = png.size();
  append_big_endian(png, 0);
  png.insert(png.end(), type, type + 4);
  write_data();
  const auto length = static_cast<std::uint32_t>(png.size() - length_at - 8);
  for (int i = 0; i < 4; ++i)
    png[length_at + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
  append_big_endian(png, crc_of(png.data() + length_at + 4, length + 4));
}

// The whole PNG is encoded in memory first, so that nothing reaches the file unless the
// encoding succeeded.
std::vector<unsigned char> png_of(const std::filesystem::path& file, int width, int height,
                                  const std::vector<Pixel>& pixels, bool alpha) {
  if (width < 1 || height < 1 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw write_failure(file, std::to_string(pixels.size()) + " pixels instead of " +
                                  std::to_string(width) + " x " + std::to_string(height));
  }
  // Kept from one PNG to the next, so that recording a run's frames allocates nothing anew.
  thread_local std::vector<unsigned char> rows;
  std::vector<Pixel> palette;
  const bool indexed = !alpha && index_rows(pixels, std::size_t(width), rows, palette);
  const bool packed = indexed && palette.size() <= 16;
  if (packed) pack_to_4_bits(rows, std::size_t(width), std::size_t(height));
  if (!indexed) sample_rows(pixels, std::size_t(width), alpha, rows);

  std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  append_chunk(png, "IHDR", [&] {
    append_big_endian(png, static_cast<std::uint32_t>(width));
    append_big_endian(png, static_cast<std::uint32_t>(height));
    // Bit depth and colour type (palette, RGB, RGBA); deflate, the one filter method, no
    // interlacing.
    const unsigned char colour_type = indexed ? 3 : alpha ? 6 : 2;
    png.insert(png.end(), {static_cast<unsigned char>(packed ? 4 : 8), colour_type, 0, 0, 0});
  });
  if (indexed) {
    append_chunk(png, "PLTE", [&] {
      for (const Pixel colour : palette) {
        const Rgb rgb = unpack(colour);
        png.insert(png.end(), {rgb.red, rgb.green, rgb.blue});
      }
    });
  }
  bool deflated = false;
  append_chunk(png, "IDAT", [&] { deflated = append_deflated(rows, png); });
  if (!deflated) throw write_failure(file, "the PNG encoder failed");
  append_chunk(png, "IEND", [] {});
  return png;
}

}  // namespace

std::vector<unsigned char> encode_png(const std::filesystem::path& file, const Image& image) {
  return png_of(file, image.width, image.height, image.pixels, image.alpha);
}

void write_png(const std::filesystem::path& file, const std::vector<Pixel>& screen) {
  write_whole_file(file, png_of(file, picture_width, picture_height, screen, false));
}

void write_png(const std::filesystem::path& file, const Image& image) {
  write_whole_file(file, encode_png(file, image));
}

}  // namespace kuimaru::console
