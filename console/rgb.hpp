#pragma once

#include <cstdint>

namespace kuimaru::console {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// Pixels are kept as 0x00RRGGBB words, the layout of an XRGB8888 window surface.
using Pixel = std::uint32_t;

constexpr Pixel pack(Rgb c) {
  return (Pixel{c.red} << 16) | (Pixel{c.green} << 8) | Pixel{c.blue};
}

constexpr Rgb unpack(Pixel p) {
  return Rgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
             static_cast<std::uint8_t>(p)};
}

inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};

}  // namespace kuimaru::console
