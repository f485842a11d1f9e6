/*
 * Turns UTF-8 captions into cells of glyphs and gathers the pixels those cells cover. print
 * decodes a caption and finds all its glyphs before it touches the grid, then writes one cell for
 * a narrow glyph or a Lead and Trail pair for a wide one. Every cell it writes is added to
 * damage_, as is each cell that clear visibly empties, until take_damage hands the area over. The
 * two halves of a wide character stay side by side in one row, and the code that replaces one half
 * relies on that.
 */
#include "console/text_layer.hpp"

#include <cstdio>
#include <utility>
#include <vector>

namespace kuimaru::console {
namespace {

std::string hex_byte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string code_point_name(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// Takes the code point as given, without checking for surrogates or the upper limit. U+3042 takes
// the three-byte branch and gives E3 81 82.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Covers DEL and the range 0x80 to 0x9F too; glyphs_of names such characters by number only, so an
// error message carries no raw control codes.
bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The code point that starts at `at`, which moves past it. Strict UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF.
char32_t decode_utf8(std::string_view utf8, std::size_t& at) {
  const std::size_t start = at;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  // The text quoted before `start` has already been decoded by the caller's loop, so the message
  // itself stays valid UTF-8 up to there.
  const auto invalid = [&] {
    return TextError("invalid UTF-8 after \"" + std::string(utf8.substr(0, start)) + "\": byte " +
                     hex_byte(byte(start)) + " at offset " + std::to_string(start));
  };
  const unsigned char lead = byte(start);
  int length;
  char32_t smallest;
  char32_t code_point;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, smallest = 0x80, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, smallest = 0x800, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, smallest = 0x10000, code_point = lead & 0x07;
  } else {
    // A continuation byte in lead position or a lead of 0xF8 and above ends here; 0xF5 to 0xF7
    // pass as four-byte leads and fail the range check below.
    throw invalid();
  }
  for (int k = 1; k < length; ++k) {
    // The size is tested first, so a sequence cut short by the end of the text is never read past
    // it.
    if (start + k >= utf8.size() || (byte(start + k) & 0xC0) != 0x80) {
      throw invalid();
    }
    code_point = code_point << 6 | (byte(start + k) & 0x3F);
  }
  // Bytes C1 81 decode to 0x41, below the smallest value of 0x80 for two bytes, and are refused as
  // overlong.
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    throw invalid();
  }
  at = start + length;
  return code_point;
}

// The glyphs of a caption, one per character; throws TextError.
std::vector<const Glyph*> glyphs_of(std::string_view utf8) {
  std::vector<const Glyph*> glyphs;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t code_point = decode_utf8(utf8, at);
    const Glyph* glyph = find_glyph(code_point);
    if (!glyph) {
      std::string name = "character " + code_point_name(code_point);
      if (!is_control(code_point)) {
        name += " \"";
        append_utf8(name, code_point);
        name += '"';
      }
      throw TextError(name + " is not in CP932");
    }
    glyphs.push_back(glyph);
  }
  return glyphs;
}

const Glyph* blank_glyph() {
  static const Glyph* const blank = find_glyph(U' ');
  return blank;
}

// A column equal to text_columns is refused, so the result of a print that filled its row cannot
// start another print, even of an empty text.
void check_cell(int column, int row) {
  if (column < 0 || column >= text_columns || row < 0 || row >= text_rows) {
    throw std::invalid_argument("text cell (" + std::to_string(column) + ", " +
                                std::to_string(row) + ") is outside the text layer");
  }
}

constexpr PixelRect cell_rect(int column, int row) {
  return {column * cell_width, row * cell_height, (column + 1) * cell_width,
          (row + 1) * cell_height};
}

}  // namespace

// Counts the whole caption, so the result may exceed the width of a row.
int text_columns_of(std::string_view utf8) {
  int columns = 0;
  for (const Glyph* glyph : glyphs_of(utf8)) columns += glyph->columns;
  return columns;
}

TextLayer::TextLayer() {
  for (auto& row : cells_) row.fill(Cell{blank_glyph()});
}

int TextLayer::print(int column, int row, std::string_view utf8, Rgb colour, int text_mode) {
  check_cell(column, row);
  const auto glyphs = glyphs_of(utf8);
  auto& cells = cells_[row];
  const auto set = [&](int at, const Cell& cell) {
    cells[at] = cell;
    damage_.include(cell_rect(at, row));
  };
  // A character loses its other half to a blank when one of its halves is printed over.
  const auto release = [&](int at) {
    // With a wide character in columns 4 and 5, printing at 5 blanks column 4, which keeps its own
    // colour and text mode.
    if (cells[at].part != CellPart::Single) {
      const int other = cells[at].part == CellPart::Lead ? at + 1 : at - 1;
      set(other,
          Cell{blank_glyph(), CellPart::Single, cells[other].colour, cells[other].text_mode});
    }
  };
  for (const Glyph* glyph : glyphs) {
    // A wide glyph at column 79 would need 81 columns, so it is dropped whole and 79 is returned;
    // narrower glyphs after it are not tried.
    if (column + glyph->columns > text_columns) {
      break;  // cut, never wrapped
    }
    // Must run before the cells are set, since it reads their old parts to find the other halves.
    for (int at = column; at < column + glyph->columns; ++at) release(at);
    if (glyph->columns == 1) {
      set(column, Cell{glyph, CellPart::Single, colour, text_mode});
    } else {
      set(column, Cell{glyph, CellPart::Lead, colour, text_mode});
      set(column + 1, Cell{glyph, CellPart::Trail, colour, text_mode});
    }
    column += glyph->columns;
  }
  return column;
}

void TextLayer::clear() {
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      Cell& cell = cells_[row][column];
      if (cell.glyph != blank_glyph() || cell.part != CellPart::Single) {
        damage_.include(cell_rect(column, row));
      }
      // Colour and text mode return to their defaults even in a cell that was already blank and
      // added no damage.
      cell = Cell{blank_glyph()};
    }
  }
}

std::string TextLayer::row_text(int row, int first, int last) const {
  check_cell(first, row);
  check_cell(last, row);
  std::string text;
  for (int column = first; column <= last; ++column) {
    const Cell& cell = cells_[row][column];
    // A range that starts on a Trail still includes that character, as its Lead lies outside the
    // range.
    if (cell.part != CellPart::Trail || column == first) append_utf8(text, cell.character());
  }
  return text;
}

PixelRect TextLayer::take_damage() {
  return std::exchange(damage_, {});
}

}  // namespace kuimaru::console
