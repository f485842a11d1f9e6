#pragma once

// The console's operations as values. Every picture of the system is a list of these,
// performed one at a time by the console; the flow looks at the function keys between them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kuimaru::console {

// Every working value of the system is a single-precision real.
using Real = float;

inline constexpr int picture_width = 640;
inline constexpr int picture_height = 432;
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 24;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 18;
inline constexpr int palette_size = 16;

// The palette's entries, in their order: each by the classic colour it starts with, but for
// entry 1, the paint. The paint is never shown as its classic blue: the mascot paints through
// it in the colours it gives it one after another, and from the title banner on it holds the
// grey of the menus' shadows, outlines and prompts.
namespace palette {
inline constexpr int black = 0;
inline constexpr int paint = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;
static_assert(white == palette_size - 1);
}  // namespace palette

// Foreground, background and text mode; each is changed only where given.
struct Colours {
  std::optional<int> foreground;
  std::optional<int> background;
  std::optional<int> text_mode;
};

// Mode 0 empties the text layer and paints the picture in the background colour;
// mode 4 paints the picture only.
struct Clear {
  int mode;
};

struct TextWindow {
  int first_row;
  int rows;
};

struct CoordinateWindow {
  Real x1, y1, x2, y2;
};

// Moves the text cursor; the next text starts there.
struct Locate {
  int column;
  int row;
};

// A caption in UTF-8, printed from the cursor in the current foreground colour and text mode.
// The operation keeps its own copy, so a caption made at run time outlives its maker.
struct Print {
  Print() = default;
  Print(std::string_view caption) : text(caption) {}  // NOLINT(google-explicit-constructor)
  std::string text;
};

struct Line {
  Real x1, y1, x2, y2;
  int colour;
};

// An outline through two corners given in either order.
struct Box {
  Real x1, y1, x2, y2;
  int colour;
};

struct FilledBox {
  Real x1, y1, x2, y2;
  int colour;
};

// Outline with horizontal radius r and vertical radius r * aspect.
struct Ellipse {
  Real x, y, r;
  int colour;
  Real aspect;
};

struct Disc {
  Real x, y, r;
  int colour;
};

// Four-neighbour fill from the seed over every pixel that is not black.
struct Fill {
  Real x, y;
  int colour;
};

struct PaletteEntry {
  int index;
  int red, green, blue;
};

struct Pause {
  int units;
};

// Starts another program, by a file name without a folder, in place of this one.
struct StartProgram {
  StartProgram() = default;
  StartProgram(std::string_view file_name)
      : name(file_name) {}  // NOLINT(google-explicit-constructor)
  std::string name;
};

// Nothing more is drawn and no key is acted upon.
struct Halt {};

using Operation =
    std::variant<Colours, Clear, TextWindow, CoordinateWindow, Locate, Print, Line, Box, FilledBox,
                 Ellipse, Disc, Fill, PaletteEntry, Pause, StartProgram, Halt>;

// A picture: a fixed sequence of operations.
using Operations = std::vector<Operation>;

// A run of n blanks, which overwrites what the text layer shows there.
inline std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Adds a picture's operations at the end of a larger picture.
inline void append(Operations& out, const Operations& picture) {
  out.insert(out.end(), picture.begin(), picture.end());
}

// "Text at (column, row)" is two operations: the cursor, then the text.
inline void text_at(Operations& out, int column, int row, std::string_view text) {
  out.push_back(Locate{column, row});
  out.push_back(Print{text});
}

}  // namespace kuimaru::console
