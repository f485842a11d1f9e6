#include "console/glyphs.hpp"

#include <algorithm>
#include <cstddef>

namespace kuimaru::console {

// The generated table (make_glyph_table): static data, ordered by code point.
namespace glyph_data {
extern const Glyph table[];
extern const std::size_t count;
}  // namespace glyph_data

std::span<const Glyph> all_glyphs() {
  return {glyph_data::table, glyph_data::count};
}

const Glyph* find_glyph(char32_t code_point) {
  const auto glyphs = all_glyphs();
  const auto found = std::lower_bound(
      glyphs.begin(), glyphs.end(), code_point,
      [](const Glyph& glyph, char32_t wanted) { return glyph.code_point < wanted; });
  return found != glyphs.end() && found->code_point == code_point ? &*found : nullptr;
}

}  // namespace kuimaru::console
