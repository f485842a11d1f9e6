#include "console/screen.hpp"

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
