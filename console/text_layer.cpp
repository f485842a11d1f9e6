#include "console/text_layer.hpp"

#include <utility>
namespace kuimaru::console {
int text_columns_of(std::string_view) { return 0; }
TextLayer::TextLayer() {}
int TextLayer::print(int column, int, std::string_view, Rgb, int) { return column; }
void TextLayer::clear() {}
std::string TextLayer::row_text(int, int, int) const { return {}; }
PixelRect TextLayer::take_damage() { return std::exchange(damage_, {}); }
}  // namespace kuimaru::console
