#pragma once

// The 80 x 24 text layer over the picture. Captions arrive as UTF-8 and are laid out as
// CP932 text: ASCII and half-width katakana take one cell, every other character two.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/glyphs.hpp"
#include "console/operation.hpp"
#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"

namespace kuimaru::console {

// A character outside CP932, or a text that is not UTF-8; the message names it.
class TextError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

enum class CellPart : std::uint8_t { Single, Lead, Trail };

struct Cell {
  const Glyph* glyph = nullptr;  // the blank's glyph in an empty cell; shared by Lead and Trail
  CellPart part = CellPart::Single;
  Rgb colour = black;  // resolved when printed
  int text_mode = 0;

  char32_t character() const { return glyph ? glyph->code_point : U' '; }
};

// Columns that a caption takes; throws TextError.
int text_columns_of(std::string_view utf8);

class TextLayer {
 public:
  TextLayer();  // all blank

  const Cell& cell(int column, int row) const { return cells_[row][column]; }

  // Prints from (column, row), replacing the cells it covers, blanks included; a character
  // half overwritten loses its other half to a blank; what passes column 79 is cut.
  // Returns the column after the text. Throws TextError before changing anything.
  int print(int column, int row, std::string_view utf8, Rgb colour, int text_mode);
  void clear();

  // The characters of a row's cells from `first` to `last` (inclusive) as UTF-8, a double-byte
  // character once; for tests and diagnostics.
  std::string row_text(int row, int first = 0, int last = text_columns - 1) const;

  // The pixels whose text changed since the last call, and forget them.
  PixelRect take_damage();

 private:
  std::array<std::array<Cell, text_columns>, text_rows> cells_;
  PixelRect damage_;
};

}  // namespace kuimaru::console
