#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/file_output.hpp"
#include "console/message.hpp"
#include "console/png_deflate.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

std::runtime_error write_failure(const std::filesystem::path& file, const std::string& cause) {
  return std::runtime_error(localized("cannot write %s: %s", {utf8_string(file), cause}));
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
