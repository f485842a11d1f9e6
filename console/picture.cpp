#include "console/picture.hpp"

#include <utility>
namespace kuimaru::console {
Picture::Picture() : pixels_(picture_width * picture_height, pack(white)) {}
void Picture::clear(Rgb) {}
void Picture::line(Real, Real, Real, Real, Rgb) {}
void Picture::box(Real, Real, Real, Real, Rgb) {}
void Picture::filled_box(Real, Real, Real, Real, Rgb) {}
void Picture::ellipse(Real, Real, Real, Real, Rgb) {}
void Picture::disc(Real, Real, Real, Real, Rgb) {}
void Picture::fill(Real, Real, Rgb, Rgb) {}
PixelRect Picture::take_damage() { return std::exchange(damage_, {}); }
}  // namespace kuimaru::console
