// The console's clears, both halves of each: mode 0 empties the text layer and paints the
// picture in the background colour; mode 4 paints the picture only and keeps the text.

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

using console::Rgb;

// How many of the picture's positions `pixel_at` gives in another colour than `colour`.
template <typename PixelAt>
int pixels_other_than(Rgb colour, PixelAt pixel_at) {
  int count = 0;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) count += pixel_at(x, y) != colour;
  }
  return count;
}

TEST(ConsoleClear, EachModePaintsThePictureAndEmptiesTheTextOrKeepsIt) {
  struct Case {
    int mode;
    int background;
    console::Operations before;  // after the drawing and the text, before the clear
    Rgb painted;
    bool text_kept;
  };
  const Rgb grey{150, 150, 150};
  const Case cases[] = {
      {0, console::palette::green, {}, console::default_palette[2], false},
      {4, console::palette::green, {}, console::default_palette[2], true},
      // The background colour as the palette gives it at the clear.
      {0, console::palette::paint, {console::PaletteEntry{1, 150, 150, 150}}, grey, false},
      {4, console::palette::paint, {console::PaletteEntry{1, 150, 150, 150}}, grey, true},
  };
  const std::string caption = "杭丸が登場します";
  for (const Case& c : cases) {
    console::Console console;
    console::Operations operations{
        console::FilledBox{0, 0, 639, 431, console::palette::red},
        console::Colours{console::palette::black, c.background, std::nullopt},
    };
    console::text_at(operations, 10, 5, caption);
    console::text_at(operations, 0, 23, "F1");
    console::append(operations, c.before);
    operations.push_back(console::Clear{c.mode});
    testing::render(console, operations);

    const std::string what =
        "clear mode " + std::to_string(c.mode) + ", background " + std::to_string(c.background);
    EXPECT_EQ(
        pixels_other_than(c.painted, [&](int x, int y) { return console.picture().pixel(x, y); }),
        0)
        << what << ": pixels of the picture not painted";
    EXPECT_EQ(console.text().row_text(5, 10, 10 + 15), c.text_kept ? caption : std::string(16, ' '))
        << what;
    EXPECT_EQ(console.text().row_text(23, 0, 1), c.text_kept ? "F1" : "  ") << what;
    // What shows: the kept text's glyphs over the painted picture, or nothing but the colour.
    const int glyph_pixels =
        pixels_other_than(c.painted, [&](int x, int y) { return console.screen_pixel(x, y); });
    EXPECT_EQ(glyph_pixels > 0, c.text_kept)
        << what << ": " << glyph_pixels << " pixels of the screen in another colour";
  }
}

}  // namespace
}  // namespace kuimaru
