#include "tests/support/test_support.hpp"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kuimaru::testing {

void render(console::Console& console, const console::Operations& operations) {
  for (const auto& operation : operations) console.perform(operation);
}

std::vector<console::Pixel> read_png(const std::filesystem::path& file, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    throw std::runtime_error("cannot read " + file.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode " + file.string() + ": " + image.message);
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<console::Pixel> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = console::pack({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
  }
  return pixels;
}

std::filesystem::path fresh_folder(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() /
                ("kuimaru-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path kuimaru_executable() {
  return KUIMARU_EXECUTABLE;
}

}  // namespace kuimaru::testing
