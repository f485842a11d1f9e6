#pragma once

// The CP932 repertoire with its glyphs, generated at build time from GNU Unifont's Japanese
// glyphs and embedded in the program.

#include <cstdint>
#include <span>

namespace kuimaru::console {

inline constexpr int glyph_height = 16;  // drawn at pixel rows 1 to 16 of an 18-pixel cell

// Held whole in the table, its rows included: constant data that nothing has to relocate or
// write when the program starts.
struct Glyph {
  char16_t code_point;   // Unicode; CP932 has nothing beyond U+FFFF
  std::uint16_t sjis;    // CP932 code: one byte (< 0x100) or two
  std::uint8_t columns;  // 1 for ASCII and half-width katakana, 2 for every other character
  // glyph_height rows of `columns` bytes each, most significant bit leftmost; a double-byte
  // character whose source glyph is 8 pixels wide is already centred in its 16 pixels.
  std::uint8_t rows[2 * glyph_height];

  bool bit(int x, int y) const { return (rows[y * columns + x / 8] >> (7 - x % 8)) & 1; }
};

// nullptr for a character outside the repertoire (and for control characters).
const Glyph* find_glyph(char32_t code_point);

// Every glyph, ordered by code point.
std::span<const Glyph> all_glyphs();

}  // namespace kuimaru::console
