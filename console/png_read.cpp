// Reading a PNG back into pixels, what the tools and the tests do; the program itself only
// writes them, and so links none of this.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

// Decoded by stb from memory: the file is read here.
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "console/screen.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

std::runtime_error read_failure(const std::filesystem::path& file, const std::string& cause) {
  return std::runtime_error("cannot read " + utf8_string(file) + ": " + cause);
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
