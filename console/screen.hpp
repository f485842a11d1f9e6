#pragma once

// Images and their PNG files: shots, recorded frames, icons, captured windows.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "console/operation.hpp"
#include "console/rgb.hpp"

namespace kuimaru::console {

// An image of any size: a window as captured, an icon, a frame of an animation.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row-major
  // With alpha the top byte of each pixel is its opacity, 0 (transparent) to 255 (opaque);
  // without, every pixel is opaque and the top byte is unused.
  bool alpha = false;
};

// The opacity that an image with alpha keeps in a pixel's top byte.
constexpr Pixel with_opacity(Pixel pixel, std::uint8_t opacity) {
  return (pixel & 0x00FFFFFFu) | (Pixel{opacity} << 24);
}
constexpr std::uint8_t opacity(Pixel pixel) {
  return static_cast<std::uint8_t>(pixel >> 24);
}

// The PNG of `image`: with a palette where it has no alpha and at most 256 colours, else RGB
// or, with alpha, RGBA; throws std::runtime_error "cannot write
// <file>: <cause>", `file` being where the bytes are meant to go.
std::vector<unsigned char> encode_png(const std::filesystem::path& file, const Image& image);

// Each writes a PNG, whole or not at all; each throws std::runtime_error naming the file and
// the cause. The first writes the screen's 640 x 432 pixels.
void write_png(const std::filesystem::path& file, const std::vector<Pixel>& screen);
void write_png(const std::filesystem::path& file, const Image& image);

// Reads a PNG, with alpha if it has an alpha channel; throws std::runtime_error naming the
// file and the cause.
Image read_png(const std::filesystem::path& file);

}  // namespace kuimaru::console
