// The icon: its sizes, its transparent background, figures drawn at each size, and the
// Windows icon file that holds several of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/file_output.hpp"
#include "console/screen.hpp"
#include "tests/support/test_support.hpp"
#include "tools/icon.hpp"

namespace kuimaru::tools {
namespace {

using console::Image;
using console::Pixel;

constexpr int all_sizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

Pixel at(const Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

std::set<Pixel> opaque_colours(const Image& image) {
  std::set<Pixel> colours;
  for (const Pixel pixel : image.pixels) {
    if (console::opacity(pixel) == 255) colours.insert(pixel);
  }
  return colours;
}

TEST(Icon, EverySizeIsASquareWithTheFigureOpaqueOnATransparentBackground) {
  for (const int size : all_sizes) {
    SCOPED_TRACE(size);
    const Image icon = draw_icon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_TRUE(icon.alpha);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size) * size);
    for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(console::opacity(at(icon, x, y)), 0) << x << "," << y;
    std::size_t opaque = 0;
    for (const Pixel pixel : icon.pixels) {
      const auto opacity = console::opacity(pixel);
      EXPECT_TRUE(opacity == 0 || opacity == 255) << int{opacity};
      if (opacity == 255) ++opaque;
    }
    // The figure fills a good part of its square, and not all of it.
    EXPECT_GT(opaque, icon.pixels.size() / 5);
    EXPECT_LT(opaque, icon.pixels.size() * 4 / 5);
  }
}

// What the figure encloses stays opaque, its white too: the pole's white stripes.
TEST(Icon, TheWhiteInsideTheFigureStaysOpaque) {
  const Image icon = draw_icon(128);
  const Pixel opaque_white = console::with_opacity(console::pack(console::white), 255);
  EXPECT_GT(std::count(icon.pixels.begin(), icon.pixels.end(), opaque_white), 20);
}

// From the figure's own size up, the icon is the figure as on the screen, each of its pixels
// taken whole factors of times across and down.
TEST(Icon, LargeSizesScaleTheScreenFigureByWholeFactors) {
  const Image base = draw_icon(128);
  for (const int factor : {2, 4}) {
    SCOPED_TRACE(factor);
    const Image large = draw_icon(128 * factor);
    int differing = 0;
    for (int y = 0; y < large.height; ++y) {
      for (int x = 0; x < large.width; ++x) {
        if (at(large, x, y) != at(base, x / factor, y / factor)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// Below it, the figure is drawn at the icon's size, not shrunk: a shrunk figure would blend
// its colours, a drawn one has only the figure's own.
TEST(Icon, SmallSizesAreDrawnInTheFiguresOwnColours) {
  const std::set<Pixel> figure_colours = opaque_colours(draw_icon(128));
  for (const int size : {16, 24, 32, 48, 64}) {
    SCOPED_TRACE(size);
    const std::set<Pixel> colours = opaque_colours(draw_icon(size));
    EXPECT_GE(colours.size(), 5u);
    for (const Pixel colour : colours)
      EXPECT_TRUE(figure_colours.contains(colour)) << std::hex << colour;
  }
}

// Below 32 pixels the whole figure would be mostly its black outlines, a dark blob in a task
// bar: the head alone reads there, its face and cap in their colours, the outlines a small
// part of it, and nothing of the body below.
TEST(Icon, SmallSizesShowTheHeadInItsColours) {
  const Pixel black = console::with_opacity(console::pack(console::black), 255);
  const Pixel face = console::with_opacity(console::pack(console::Rgb{222, 255, 173}), 255);
  const Pixel trousers = console::with_opacity(console::pack(console::Rgb{85, 255, 85}), 255);
  EXPECT_TRUE(opaque_colours(draw_icon(128)).contains(trousers));
  for (const int size : {16, 24}) {
    SCOPED_TRACE(size);
    const Image icon = draw_icon(size);
    const auto count = [&](Pixel colour) {
      return std::count(icon.pixels.begin(), icon.pixels.end(), colour);
    };
    const auto opaque = std::count_if(icon.pixels.begin(), icon.pixels.end(),
                                      [](Pixel pixel) { return console::opacity(pixel) == 255; });
    EXPECT_LT(count(black) * 5, opaque * 2) << "black is two fifths of it or more";
    EXPECT_GT(count(face) * 4, opaque) << "the face is a quarter of it or less";
    EXPECT_EQ(count(trousers), 0);
  }
}

TEST(Icon, ThePngKeepsTheTransparency) {
  const auto folder = testing::fresh_folder("icon-png");
  for (const int size : {16, 256}) {
    SCOPED_TRACE(size);
    const Image icon = draw_icon(size);
    const auto file = folder / "icon.png";
    console::write_png(file, icon);
    const Image read = console::read_png(file);
    EXPECT_TRUE(read.alpha);
    EXPECT_EQ(read.width, size);
    EXPECT_EQ(read.pixels, icon.pixels);
  }
  std::filesystem::remove_all(folder);
}

unsigned little_endian(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
  unsigned value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

TEST(IconFile, HoldsEachSizeAsAPngOfTheIconDrawnAtThatSize) {
  const std::vector<int> sizes = {16, 24, 32, 48, 64, 256};
  const auto folder = testing::fresh_folder("icon-file");
  const std::vector<unsigned char> ico = ico_file(folder / "kuimaru.ico", sizes);
  ASSERT_GE(ico.size(), 6u + 16u * sizes.size());
  EXPECT_EQ(little_endian(ico, 0, 2), 0u);  // reserved
  EXPECT_EQ(little_endian(ico, 2, 2), 1u);  // an icon, not a cursor
  ASSERT_EQ(little_endian(ico, 4, 2), sizes.size());
  std::size_t next = 6 + 16 * sizes.size();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::size_t entry = 6 + 16 * i;
    const unsigned side = sizes[i] == 256 ? 0 : static_cast<unsigned>(sizes[i]);
    EXPECT_EQ(ico[entry], side);
    EXPECT_EQ(ico[entry + 1], side);
    EXPECT_EQ(ico[entry + 2], 0u);                     // no palette
    EXPECT_EQ(little_endian(ico, entry + 4, 2), 1u);   // planes
    EXPECT_EQ(little_endian(ico, entry + 6, 2), 32u);  // bits per pixel
    const std::size_t length = little_endian(ico, entry + 8, 4);
    const std::size_t offset = little_endian(ico, entry + 12, 4);
    EXPECT_EQ(offset, next);
    ASSERT_LE(offset + length, ico.size());
    next = offset + length;

    const auto png = folder / "entry.png";
    console::write_whole_file(png, std::span(ico).subspan(offset, length));
    const Image read = console::read_png(png);
    const Image drawn = draw_icon(sizes[i]);
    EXPECT_TRUE(read.alpha);
    EXPECT_EQ(read.width, sizes[i]);
    EXPECT_EQ(read.pixels, drawn.pixels);
  }
  EXPECT_EQ(next, ico.size());
  std::filesystem::remove_all(folder);
}

TEST(IconFile, RefusesImagesLargerThanTheFormatHolds) {
  EXPECT_THROW(ico_file("kuimaru.ico", {16, 512}), std::runtime_error);
}

// The window's table holds the icon's pixels in rows, as the hexadecimal 0xAARRGGBB of each,
// under the size it names.
TEST(WindowIconTable, HoldsTheIconDrawnAtItsSize) {
  for (const int size : {16, 64}) {
    SCOPED_TRACE(size);
    const std::string source = window_icon_table_source(size);
    EXPECT_NE(source.find("const WindowIconTable window_icon_table{" + std::to_string(size) +
                          ", pixels};"),
              std::string::npos)
        << source.substr(source.size() - 200);
    const std::size_t begin = source.find("pixels[] = {");
    const std::size_t end = source.find("};", begin);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::vector<Pixel> pixels;
    std::istringstream values(source.substr(begin + 12, end - begin - 12));
    for (std::string value; values >> value;) {
      ASSERT_TRUE(value.starts_with("0x") && value.ends_with("u,")) << value;
      pixels.push_back(static_cast<Pixel>(std::stoul(value.substr(2), nullptr, 16)));
    }
    EXPECT_EQ(pixels, draw_icon(size).pixels);
  }
}

}  // namespace
}  // namespace kuimaru::tools
