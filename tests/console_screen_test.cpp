/*
 * Checks how the text layer is laid over the picture and how the resulting screen is saved as PNG.
 * Glyph bitmaps written out by hand first vouch for screen_pixel; screen_pixel then serves as the
 * reference for composite, and composite's result for compose on a part of the screen. The PNG
 * tests feed composed pixels through write_png and read_png, then look at what is left in the
 * folder. Each file test works in a folder of its own and removes it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/blank_screen.hpp"
#include "console/composition.hpp"
#include "console/screen.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::console {
namespace {

constexpr Rgb blue{0x00, 0x00, 0xAA};
constexpr Rgb yellow{0xFF, 0xFF, 0x55};
// Magenta and grey do not occur in the stripes, so text in them differs from the picture at every
// glyph pixel. Blue or yellow text vanishes on the stripes of its own colour.
constexpr Rgb magenta{0xAA, 0x00, 0xAA};
constexpr Rgb grey{150, 150, 150};

// A picture that differs from pixel to pixel near the text: stripes of two colours one pixel
// wide, so that a pixel drawn from the wrong place shows.
Picture striped_picture() {
  Picture picture;
  for (int x = 0; x < picture_width; x += 2) {
    // Both corners belong to the box, so equal x values give a stripe one pixel wide. The width of
    // 640 is even, so x + 1 ends at 639, the last column.
    picture.filled_box(static_cast<Real>(x), 0, static_cast<Real>(x), picture_height - 1, blue);
    picture.filled_box(static_cast<Real>(x + 1), 0, static_cast<Real>(x + 1), picture_height - 1,
                       yellow);
  }
  return picture;
}

// Glyphs as the font's hex file gives them, 16 rows of 2 or 4 hex digits.
struct HexGlyph {
  const char* text;
  int columns;
  // The length tells the glyph's width: 32 digits are 8 pixels a row, 64 digits are 16.
  const char* hex;
};

// clang-format off
const HexGlyph hex_glyphs[] = {
    {"A",  1, "0000000018242442427E424242420000"},
    {"ｱ",  1, "00007F01090A0A080808081010202000"},
    {"杭", 2, "1020102013FF7C00100010F83888348834885088508811081109120914070000"},
    // 8-pixel glyphs of double-byte characters: 4 blank columns on either side.
    {"Ⅰ",  2, "000000001C08080808080808081C0000"},
    {"─",  2, "00000000000000FF0000000000000000"},
};
// clang-format on

bool hex_bit(const std::string& hex, int x, int y) {
  // 32 digits over 16 rows make 2 digits a row, 64 make 4.
  const int row_digits = static_cast<int>(hex.size()) / glyph_height;
  const unsigned long row = std::stoul(hex.substr(y * row_digits, row_digits), nullptr, 16);
  // The leftmost pixel is the highest bit. Row 4 of A is 18, binary 00011000: x 3 shifts by 8 - 1
  // - 3 = 4 and finds a 1. An x outside the row would make the shift invalid, so callers check the
  // range first.
  return (row >> (row_digits * 4 - 1 - x)) & 1;
}

TEST(ScreenTest, OnlyGlyphPixelsCoverThePicture) {
  const Picture picture = striped_picture();
  // Without real stripes under the text, a pixel taken from the wrong place would go unnoticed.
  ASSERT_EQ(picture.pixel(100, 100), blue);
  ASSERT_EQ(picture.pixel(101, 100), yellow);
  for (const auto& [text, columns, hex] : hex_glyphs) {
    SCOPED_TRACE(text);
    constexpr int column = 12, row = 5;
    TextLayer layer;
    layer.print(column, row, text, magenta, 4);
    const int source_width = static_cast<int>(std::string(hex).size()) / 4;
    // For Ⅰ this is (2 * 8 - 8) / 2 = 4; for glyphs as wide as their cells it is 0.
    const int margin = (columns * cell_width - source_width) / 2;
    // The cells and one pixel around them.
    for (int y = row * cell_height - 1; y <= (row + 1) * cell_height; ++y) {
      for (int x = column * cell_width - 1; x <= (column + columns) * cell_width; ++x) {
        // With column 12 the cell starts at x 96, so the first glyph column of Ⅰ lies at x 100.
        const int glyph_x = x - column * cell_width - margin;
        // The 16 glyph rows start one pixel below the top of the 18-pixel cell: on row 5, at y 91
        // and not 90.
        const int glyph_y = y - row * cell_height - 1;
        // The range checks must stay ahead of hex_bit, as the loops also visit the margins and the
        // pixels around the cells.
        const bool set = glyph_x >= 0 && glyph_x < source_width && glyph_y >= 0 &&
                         glyph_y < glyph_height && hex_bit(hex, glyph_x, glyph_y);
        EXPECT_EQ(screen_pixel(picture, layer, x, y), set ? magenta : picture.pixel(x, y))
            << "x " << x << ", y " << y;
      }
    }
  }
}

// A text layer full of characters of both widths, in several colours.
TextLayer busy_layer() {
  // The order of the prints matters: the last one lands on column 5, the right half of 体 in the
  // first text, and so splits a wide character. The ─ fills columns 78 and 79, the last two of the
  // screen.
  TextLayer layer;
  layer.print(0, 0, "杭丸体験版 F1 ﾄﾗﾊﾞ- 【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】", grey,
              0);
  layer.print(35, 7, "杭丸体験版 ", blue, 4);
  layer.print(78, 12, "─", magenta, 4);
  layer.print(66, 23, " 杭丸登場！", yellow, 4);
  layer.print(5, 0, "a", magenta, 0);  // blanks the trail of 験
  return layer;
}

TEST(ScreenTest, ComposeAgreesWithScreenPixel) {
  const Picture picture = striped_picture();
  const TextLayer layer = busy_layer();
  const std::vector<Pixel> whole = composite(picture, layer);
  // Fatal on purpose, since the loops below index by the full screen size.
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(picture_width) * picture_height);
  int glyph_pixels = 0;
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) {
      const Rgb shown = screen_pixel(picture, layer, x, y);
      ASSERT_EQ(unpack(whole[y * picture_width + x]), shown) << "x " << x << ", y " << y;
      if (shown != picture.pixel(x, y)) ++glyph_pixels;
    }
  }
  // An empty text layer would agree with the picture everywhere; this makes sure that plenty of
  // text was really compared.
  EXPECT_GT(glyph_pixels, 1000);

  // A part of the screen: only its rectangle is written.
  constexpr Pixel untouched = 0x123456;
  std::vector<Pixel> part(whole.size(), untouched);
  // The far edges are excluded: x runs from 20 to 299, y from 10 to 39. The rectangle starts in
  // the middle of text row 0 and inside the cells of 丸, so glyphs are cut at its edges.
  constexpr PixelRect rect{20, 10, 300, 40};
  // The buffer is a whole screen, and the part goes to its own place in it, not to the start.
  compose(picture, layer, rect, part.data());
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) {
      const bool inside = x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1;
      ASSERT_EQ(part[y * picture_width + x], inside ? whole[y * picture_width + x] : untouched)
          << "x " << x << ", y " << y;
    }
  }
}

TEST(ScreenTest, TheBlankScreenIsWhatANewConsoleComposes) {
  EXPECT_EQ(blank_screen(), composite(Picture{}, TextLayer{}));
}

// Gives bare names in no set order, so a caller expecting several must sort them.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    entries.push_back(entry.path().filename());
  }
  return entries;
}

TEST(ScreenTest, PngRoundTrip) {
  const auto folder = kuimaru::testing::fresh_folder("screen-png");
  const auto file = folder / "shot.png";
  const std::vector<Pixel> pixels = composite(striped_picture(), busy_layer());
  write_png(file, std::vector<Pixel>(pixels.size(), pack(grey)));
  write_png(file, pixels);  // over the first shot
  const Image read = read_png(file);
  EXPECT_EQ(read.width, picture_width);
  EXPECT_EQ(read.height, picture_height);
  EXPECT_TRUE(read.pixels == pixels);
  // Nothing but the finished picture may remain, such as a temporary file.
  EXPECT_EQ(folder_entries(folder), std::vector<std::filesystem::path>{"shot.png"});
  std::filesystem::remove_all(folder);
}

// What the system says of a path through a plain file: on Linux that it is not a folder, on
// Windows that the path does not exist.
std::string cause_of_a_path_through(const std::filesystem::path& plain_file) {
  // Has to run while plain_file exists as a file, or the error would be that of a missing folder.
  std::FILE* opened = std::fopen((plain_file / "probe").string().c_str(), "wb");
  if (opened != nullptr) {
    std::fclose(opened);
    // This text is in no expected message, so the case using it would fail visibly.
    return "a file was made under a plain file";
  }
  return std::strerror(errno);
}

TEST(ScreenTest, UnwritablePngFailsAndLeavesNoFile) {
  const auto folder = kuimaru::testing::fresh_folder("screen-png-fails");
  const auto plain_file = folder / "plain";
  std::filesystem::create_directory(folder / "taken.png");
  { std::ofstream(plain_file) << "x"; }
  // The full pixel count, so that the cases using it can fail only because of their path.
  const std::vector<Pixel> pixels(picture_width * picture_height, pack(grey));

  struct Case {
    std::filesystem::path file;
    std::vector<Pixel> pixels;
    std::string cause;
  };
  // Filling the table already probes the plain file, so that file must be written and closed
  // before this.
  const Case cases[] = {
      {folder / "missing" / "shot.png", pixels, "No such file or directory"},
      {plain_file / "shot.png", pixels, cause_of_a_path_through(plain_file)},
      {folder / "taken.png", pixels, "a folder, not a regular file"},
      {folder / "small.png", std::vector<Pixel>(100, pack(grey)),
       "100 pixels instead of 640 x 432"},
  };
  for (const auto& [file, case_pixels, cause] : cases) {
    SCOPED_TRACE(file.string());
    try {
      write_png(file, case_pixels);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      // The message has to name the file as well as the cause.
      EXPECT_NE(message.find("cannot write " + file.string() + ": "), std::string::npos) << message;
      EXPECT_NE(message.find(cause), std::string::npos) << message;
    }
  }
  auto entries = folder_entries(folder);
  std::sort(entries.begin(), entries.end());
  // Neither small.png nor the folder "missing" may have been created by the failed writes.
  EXPECT_EQ(entries, (std::vector<std::filesystem::path>{"plain", "taken.png"}));
  // The folder in the way must survive, not be replaced by a picture.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru::console
