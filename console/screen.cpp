#include "console/screen.hpp"
namespace kuimaru::console {
void compose(const Picture&, const TextLayer&, PixelRect, Pixel*) {}
Rgb screen_pixel(const Picture& p, const TextLayer&, int x, int y) { return p.pixel(x, y); }
std::vector<Pixel> composite(const Picture& p, const TextLayer&) {
  return std::vector<Pixel>(p.data(), p.data() + picture_width * picture_height);
}
void write_png(const std::filesystem::path&, const std::vector<Pixel>&) {}
}  // namespace kuimaru::console
