// make_icon: the desktop icon, the mascot 杭丸 as the program draws it, on a white square.
//
// The figure is drawn onto a white picture, cropped to a square around it and scaled up by the
// largest whole factor that fits, pixel for pixel, so that its lines stay as sharp as on the
// screen.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/pixel_rect.hpp"
#include "console/screen.hpp"
#include "opening/mascot_figure.hpp"

namespace {

using namespace kuimaru;

// Anywhere the whole figure fits on the picture.
constexpr int figure_PX = 200;
constexpr int figure_PY = 100;

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// The smallest rectangle holding every pixel that is not white.
console::PixelRect figure_bounds(const console::Picture& picture) {
  console::PixelRect bounds;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) {
      if (picture.pixel(x, y) != console::white) bounds.include({x, y, x + 1, y + 1});
    }
  }
  return bounds;
}

// The largest whole factor by which a square around the figure scales to exactly `size`.
int scale_factor(int size, int figure_side) {
  for (int factor = size / figure_side; factor >= 1; --factor) {
    if (size % factor == 0) return factor;
  }
  throw std::runtime_error("the figure (" + std::to_string(figure_side) +
                           " pixels high or wide) does not fit in " + std::to_string(size) +
                           " pixels");
}

void write_icon(const std::string& file, int size) {
  const console::Operations figure = opening::mascot_figure(figure_PX, figure_PY);
  console::Console console;
  for (const auto& operation : figure) console.perform(operation);

  const console::Picture& picture = console.picture();
  const console::PixelRect bounds = figure_bounds(picture);
  if (bounds.empty()) throw std::runtime_error("the figure drew nothing");
  if (bounds.x0 == 0 || bounds.y0 == 0 || bounds.x1 == console::picture_width ||
      bounds.y1 == console::picture_height) {
    throw std::runtime_error("the figure does not fit on the picture");
  }
  const int figure_width = bounds.x1 - bounds.x0;
  const int figure_height = bounds.y1 - bounds.y0;
  const int factor = scale_factor(size, std::max(figure_width, figure_height));
  const int side = size / factor;
  const int left = bounds.x0 - (side - figure_width) / 2;
  const int top = bounds.y0 - (side - figure_height) / 2;

  console::Image icon{size, size, {}};
  icon.pixels.reserve(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int px = left + x / factor;
      const int py = top + y / factor;
      const bool on_picture =
          px >= 0 && py >= 0 && px < console::picture_width && py < console::picture_height;
      const console::Rgb colour = on_picture ? picture.pixel(px, py) : console::white;
      icon.pixels.push_back(console::pack(colour));
    }
  }
  console::write_png(file, icon);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() != 2 || arguments[0].find_first_not_of("0123456789") != std::string::npos ||
      arguments[0].empty() || arguments[0].size() > 5) {
    std::cerr << "usage: make_icon SIZE OUTPUT.png\n";
    return exit_usage;
  }
  try {
    write_icon(arguments[1], std::stoi(arguments[0]));
  } catch (const std::exception& error) {
    std::cerr << "make_icon: " << error.what() << std::endl;
    return exit_failure;
  }
  return EXIT_SUCCESS;
}
