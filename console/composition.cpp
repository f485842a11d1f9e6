#include "console/composition.hpp"

#include <algorithm>
#include <bit>

namespace kuimaru::console {
namespace {

// The glyph bits that a cell shows on a pixel row of its own (0 to 17), leftmost pixel in
// bit 7. A glyph takes pixel rows 1 to 16 of its cell; a double-byte glyph spans its lead and
// trail cells.
unsigned cell_row_bits(const Cell& cell, int y_in_cell) {
  const int glyph_y = y_in_cell - 1;
  if (!cell.glyph || glyph_y < 0 || glyph_y >= glyph_height) {
    return 0;
  }
  return cell.glyph->rows[glyph_y * cell.glyph->columns + (cell.part == CellPart::Trail ? 1 : 0)];
}

// The compositing rule for the pixels x0 <= x < x1 of row y that lie in one cell, whose
// picture is already at `out` (pixel x0): a set glyph bit shows in the cell's colour and
// hides the picture; everywhere else the picture shows through.
void overlay_cell(const TextLayer& text, int y, int x0, int x1, Pixel* out) {
  const Cell& cell = text.cell(x0 / cell_width, y / cell_height);
  const int first = x0 % cell_width;
  // The cell's bits from pixel x0 to x1, the leftmost in bit 7.
  unsigned bits = (cell_row_bits(cell, y % cell_height) << first) & 0xFF;
  bits &= 0xFF00u >> (x1 - x0);
  if (bits == 0) return;
  const Pixel ink = pack(cell.colour);
  for (; bits != 0; bits &= bits - 1) out[cell_width - 1 - std::countr_zero(bits)] = ink;
}

}  // namespace

// Row by row: the picture is copied whole, then the cells with glyph bits on that row are
// drawn over it.
void compose(const Picture& picture, const TextLayer& text, PixelRect rect, Pixel* out) {
  const int x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1, picture_width);
  const int y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1, picture_height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    Pixel* row = out + y * picture_width;
    std::copy(picture.data() + y * picture_width + x0, picture.data() + y * picture_width + x1,
              row + x0);
    for (int x = x0; x < x1;) {
      const int cell_end = std::min(x1, (x / cell_width + 1) * cell_width);
      overlay_cell(text, y, x, cell_end, row + x);
      x = cell_end;
    }
  }
}

Rgb screen_pixel(const Picture& picture, const TextLayer& text, int x, int y) {
  Pixel pixel = pack(picture.pixel(x, y));
  overlay_cell(text, y, x, x + 1, &pixel);
  return unpack(pixel);
}

std::vector<Pixel> composite(const Picture& picture, const TextLayer& text) {
  std::vector<Pixel> pixels(picture_width * picture_height);
  compose(picture, text, {0, 0, picture_width, picture_height}, pixels.data());
  return pixels;
}

}  // namespace kuimaru::console
