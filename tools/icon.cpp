#include "tools/icon.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "console/console.hpp"
#include "console/pixel_rect.hpp"
#include "opening/mascot_figure.hpp"

namespace kuimaru::tools {
namespace {

// Anywhere the whole figure fits on the picture.
constexpr int figure_PX = 200;
constexpr int figure_PY = 100;

// Below this size the whole figure is a dark blob, its outlines nearly all there is of it: a
// smaller icon shows the head alone, simplified for its size.
constexpr int smallest_whole_figure = 32;

// The head, from the top of the cap to the chin, with the pole beside it: a square in the
// figure's own offsets from its origin.
constexpr double head_left = 11;
constexpr double head_top = 15;
constexpr double head_side = 76;

// Of an icon pixel's part of the head, the share the figure's black lines must cover for the
// pixel to be black: the eyes, the brows and the outline of the cap stay, thinner lines give
// way to the colours they part.
constexpr double black_share = 0.25;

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

console::Picture drawn(const console::Operations& operations, const std::vector<bool>& kept,
                       std::size_t count) {
  console::Console console;
  for (std::size_t i = 0; i < count; ++i) {
    if (kept[i]) console.perform(operations[i]);
  }
  return console.picture();
}

// The figure on a white picture, drawn through `window` (its logical coordinates). Drawn
// small, a region of the figure may close up, so that its fill's seed falls outside the
// figure and the fill would flood the background up to the picture's far corner: such a fill
// is left out.
console::Picture drawn_figure(const console::CoordinateWindow& window) {
  console::Operations figure{window};
  console::append(figure, opening::mascot_figure(figure_PX, figure_PY));
  std::vector<bool> kept(figure.size(), true);
  for (std::size_t i = 0; i < figure.size(); ++i) {
    if (!std::holds_alternative<console::Fill>(figure[i])) continue;
    const console::Picture picture = drawn(figure, kept, i + 1);
    kept[i] =
        picture.pixel(console::picture_width - 1, console::picture_height - 1) == console::white;
  }
  return drawn(figure, kept, figure.size());
}

// The square of `size` pixels whose top left corner is (`left`, `top`) on the picture, each
// picture pixel taken `factor` times across and down; white off the picture.
console::Image square_of(const console::Picture& picture, int left, int top, int size, int factor) {
  console::Image icon{size, size, {}, true};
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
  return icon;
}

// The white around the figure: all of a `width` x `height` image's white (`is_white`) that its
// edge reaches without crossing the figure; row by row, true where it is.
template <typename IsWhite>
std::vector<bool> white_around(int width, int height, IsWhite is_white) {
  const auto index = [width](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
  std::vector<bool> outside(static_cast<std::size_t>(width) * height, false);
  std::vector<std::pair<int, int>> pending;
  const auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i = index(x, y);
    if (outside[i] || !is_white(x, y)) return;
    outside[i] = true;
    pending.emplace_back(x, y);
  };
  for (int x = 0; x < width; ++x) reach(x, 0), reach(x, height - 1);
  for (int y = 0; y < height; ++y) reach(0, y), reach(width - 1, y);
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    reach(x + 1, y), reach(x - 1, y), reach(x, y + 1), reach(x, y - 1);
  }
  return outside;
}

// The white around the figure becomes transparent; the rest, the white inside the figure
// too, is opaque.
void clear_background(console::Image& icon) {
  const console::Pixel white = console::pack(console::white);
  const std::vector<bool> outside = white_around(icon.width, icon.height, [&](int x, int y) {
    return icon.pixels[static_cast<std::size_t>(y) * icon.width + x] == white;
  });
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    icon.pixels[i] = console::with_opacity(icon.pixels[i], outside[i] ? 0 : 255);
  }
}

// The head as the screen shows it, simplified to `size` pixels: each icon pixel takes what
// covers most of its part of the head, the background (transparent) where that is more than
// half, black only where the figure's lines cover `black_share` of it, else the colour that
// covers most. An icon pixel's part is a square of screen pixels, each weighed by how much of
// it lies inside.
console::Image simplified_head(const console::Picture& on_screen, int size) {
  const std::vector<bool> background =
      white_around(console::picture_width, console::picture_height,
                   [&](int x, int y) { return on_screen.pixel(x, y) == console::white; });
  const double left = figure_PX + head_left, top = figure_PY + head_top;
  const double unit = head_side / size;
  console::Image icon{size, size, {}, true};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::map<console::Pixel, double> cover;
      double around = 0, lines = 0;
      const double x0 = left + x * unit, x1 = x0 + unit, y0 = top + y * unit, y1 = y0 + unit;
      for (int py = static_cast<int>(y0); py < y1; ++py) {
        for (int px = static_cast<int>(x0); px < x1; ++px) {
          const double weight = (std::min<double>(px + 1, x1) - std::max<double>(px, x0)) *
                                (std::min<double>(py + 1, y1) - std::max<double>(py, y0));
          const console::Rgb colour = on_screen.pixel(px, py);
          if (background[static_cast<std::size_t>(py) * console::picture_width + px])
            around += weight;
          else if (colour == console::black)
            lines += weight;
          else
            cover[console::pack(colour)] += weight;
        }
      }
      const double whole = unit * unit;
      const auto most = std::max_element(cover.begin(), cover.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
      console::Pixel pixel = console::with_opacity(console::pack(console::black), 255);
      if (around > whole / 2)
        pixel = console::with_opacity(console::pack(console::white), 0);
      else if (lines < whole * black_share && most != cover.end())
        pixel = console::with_opacity(most->first, 255);
      icon.pixels.push_back(pixel);
    }
  }
  return icon;
}

}  // namespace

// The icon of `size` pixels. Where the figure as on the screen fits, it is scaled up by the
// largest whole factor, pixel for pixel, so that its lines stay as sharp as on the screen.
// Where it does not, it is drawn again at the icon's own size, through a coordinate window
// that makes its square exactly `size` pixels: drawn, not shrunk, its lines stay one pixel.
// Below `smallest_whole_figure` even one-pixel lines darken the whole figure: the head alone,
// simplified, is what reads in a task bar.
console::Image draw_icon(int size) {
  const console::CoordinateWindow screen{0, 0, console::picture_width - 1,
                                         console::picture_height - 1};
  const console::Picture on_screen = drawn_figure(screen);
  const console::PixelRect bounds = figure_bounds(on_screen);
  if (bounds.empty()) throw std::runtime_error("the figure drew nothing");
  if (bounds.x0 == 0 || bounds.y0 == 0 || bounds.x1 == console::picture_width ||
      bounds.y1 == console::picture_height) {
    throw std::runtime_error("the figure does not fit on the picture");
  }
  const int figure_width = bounds.x1 - bounds.x0;
  const int figure_height = bounds.y1 - bounds.y0;
  const int figure_side = std::max(figure_width, figure_height);
  // The square around the figure, in the screen's pixels.
  const double left = bounds.x0 - (figure_side - figure_width) / 2.0;
  const double top = bounds.y0 - (figure_side - figure_height) / 2.0;

  if (size < smallest_whole_figure) return simplified_head(on_screen, size);
  console::Image icon;
  if (size >= figure_side) {
    const int factor = scale_factor(size, figure_side);
    const int side = size / factor;
    icon = square_of(on_screen, bounds.x0 - (side - figure_width) / 2,
                     bounds.y0 - (side - figure_height) / 2, size, factor);
  } else {
    // Logical units per icon pixel; the square's corner lands on pixel (0, 0).
    const double unit = static_cast<double>(figure_side) / size;
    const console::CoordinateWindow small{
        static_cast<console::Real>(left), static_cast<console::Real>(top),
        static_cast<console::Real>(left + unit * (console::picture_width - 1)),
        static_cast<console::Real>(top + unit * (console::picture_height - 1))};
    icon = square_of(drawn_figure(small), 0, 0, size, 1);
  }
  clear_background(icon);
  return icon;
}

// A Windows icon file holding the icon at each of `sizes`, each as a PNG (read since Vista).
std::vector<unsigned char> ico_file(const std::filesystem::path& file,
                                    const std::vector<int>& sizes) {
  std::vector<unsigned char> out;
  const auto put16 = [&out](std::size_t value) {
    for (int shift : {0, 8}) out.push_back(static_cast<unsigned char>(value >> shift));
  };
  const auto put32 = [&out](std::size_t value) {
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<unsigned char>(value >> shift));
  };
  constexpr std::size_t header_size = 6;
  constexpr std::size_t entry_size = 16;
  constexpr int icon_type = 1;
  put16(0), put16(icon_type), put16(sizes.size());
  std::vector<std::vector<unsigned char>> images;
  std::size_t offset = header_size + entry_size * sizes.size();
  for (const int size : sizes) {
    if (size > 256) throw std::runtime_error("an icon file holds images of 256 pixels at most");
    images.push_back(console::encode_png(file, draw_icon(size)));
    // Width and height 0 stand for 256; no palette; one plane of 32 bits per pixel.
    const auto side = static_cast<unsigned char>(size == 256 ? 0 : size);
    out.insert(out.end(), {side, side, 0, 0});
    put16(1), put16(32), put32(images.back().size()), put32(offset);
    offset += images.back().size();
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

std::string window_icon_table_source(int size) {
  const console::Image icon = draw_icon(size);
  std::string source =
      "// The window's icon, drawn by make_icon from the mascot's figure.\n"
      "\n"
      "#include \"console/window_icon_table.hpp\"\n"
      "\n"
      "namespace kuimaru::console {\n"
      "namespace {\n"
      "\n"
      "constexpr std::uint32_t pixels[] = {\n";
  constexpr std::size_t per_line = 8;
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    char value[16];
    std::snprintf(value, sizeof value, "0x%08Xu,", static_cast<unsigned>(icon.pixels[i]));
    source += i % per_line == 0 ? "    " : " ";
    source += value;
    if (i % per_line == per_line - 1 || i + 1 == icon.pixels.size()) source += '\n';
  }
  source +=
      "};\n"
      "\n"
      "}  // namespace\n"
      "\n"
      "const WindowIconTable window_icon_table{" +
      std::to_string(size) +
      ", pixels};\n"
      "\n"
      "}  // namespace kuimaru::console\n";
  return source;
}

}  // namespace kuimaru::tools
