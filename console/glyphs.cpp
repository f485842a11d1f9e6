#include "console/glyphs.hpp"
namespace kuimaru::console {
const Glyph* find_glyph(char32_t) { return nullptr; }
std::span<const Glyph> all_glyphs() { return {}; }
}  // namespace kuimaru::console
