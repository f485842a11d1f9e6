// The first picture in the window as a user sees it: from the spawn until the window, read
// back from the X server every half millisecond, shows the picture, beside the SDL2 baseline
// and the Xlib floor, started in turn in the same rounds.

#include <iostream>

#include "bench/figures/probe/figures.hpp"
#include "bench/figures/probe/first_seen.hpp"
#include "bench/figures/probe/watched.hpp"
#include "console/screen.hpp"

namespace kuimaru::figures {
namespace {

constexpr double first_picture_goal = 0.8;  // kuimaru / the SDL2 baseline
constexpr auto read_back_interval = std::chrono::microseconds(500);

// The picture of width x height at `left`, `top` in `image`.
bool holds_at(const WindowImage& image, int left, int top, const console::Image& picture) {
  for (int y = 0; y < picture.height; ++y) {
    const auto row = image.pixels.begin() + std::ptrdiff_t(top + y) * image.width + left;
    if (!std::equal(row, row + picture.width,
                    picture.pixels.begin() + std::ptrdiff_t(y) * picture.width))
      return false;
  }
  return true;
}

}  // namespace

console::Image uniform_picture(console::Pixel colour) {
  return {console::picture_width, console::picture_height,
          std::vector<console::Pixel>(std::size_t(console::picture_width) * console::picture_height,
                                      colour)};
}

// The picture is the window's client area: all of a bare X window; in a window that draws a
// frame of its own (Wine's, with no window manager) the area inside equal side and bottom
// borders.
bool shows(const WindowImage& image, const console::Image& picture) {
  if (image.width < picture.width || image.height < picture.height) return false;
  const int border = (image.width - picture.width) / 2;
  return holds_at(image, border, image.height - picture.height - border, picture);
}

Seen first_seen(XServer& x, Watched& program, const console::Image& picture) {
  const auto [window, mapped_at] = program.window();
  const auto deadline = Clock::now() + patience;
  for (int read_backs = 1;; ++read_backs) {
    const std::optional<WindowImage> image = x.whole_window(window);
    const auto after = Clock::now();
    if (image && shows(*image, picture))
      return {ms_between(program.program().spawned_at(), mapped_at),
              ms_between(program.program().spawned_at(), after), read_backs};
    if (after > deadline) throw Failure("the window did not show its first picture in time");
    program.pump(after + read_back_interval);
  }
}

Spread Sightings::add_rows(SpreadTable& table, const std::string& program,
                           const std::string& picture, bool in_bold) const {
  table.add(program + ": spawn → its window mapped", mapped, ms);
  const std::string seen = program + ": spawn → " + picture + " seen";
  return table.add(in_bold ? "**" + seen + "**" : seen, shown, ms);
}

void first_picture(int rounds, const Path& kuimaru, const Path& welcome, const Path& sdl_window,
                   const Path& xlib_window, const Summary& summary) {
  const console::Image baseline_picture = uniform_picture(baseline_colour);
  const console::Image welcome_picture = console::read_png(welcome);
  XServer x;
  Sightings floor, sdl, program;
  std::vector<double> drift;
  // In turn, each round running each once, after one round that warms the caches.
  for (int round = -1; round < rounds; ++round) {
    Watched floor_window(x, {xlib_window.string()});
    const Seen floor_seen = first_seen(x, floor_window, baseline_picture);
    floor_window.end();
    Watched sdl_baseline(x, {sdl_window.string()});
    const Seen sdl_seen = first_seen(x, sdl_baseline, baseline_picture);
    sdl_baseline.end();
    Watched watched(x, kuimaru, {"--scale", "1", "--trace-time"});
    const Seen seen = first_seen(x, watched, welcome_picture);
    const long opening_ms = watched.await_line("state Opening").program_ms.value_or(0);
    const long drawing_ms = watched.await_line("state MainMenuDrawing").program_ms.value_or(0);
    watched.end();
    if (round < 0) continue;
    floor.add(floor_seen);
    sdl.add(sdl_seen);
    program.add(seen);
    drift.push_back(double(drawing_ms - opening_ms - 3200));
  }
  SpreadTable table("rounds, each program once in turn");
  const Spread floor_time = floor.add_rows(table, "Xlib floor", "its picture");
  const Spread sdl_time = sdl.add_rows(table, "SDL2 baseline", "its picture");
  const Spread time = program.add_rows(table, "kuimaru", "the welcome captions", true);
  const Spread pause_drift = table.add(
      "kuimaru: the opening's end (`state MainMenuDrawing`) less its 320 pause units of 10 ms, "
      "from `state Opening`, on its own clock",
      drift, ms);
  table.print();
  summary.add_ratio("first picture in the window, seen from outside", time, sdl_time,
                    "the SDL2 baseline", ms, first_picture_goal);
  summary.add_ratio("first picture in the window, beside the floor", time, floor_time,
                    "one XPutImage in a bare Xlib window", ms, std::nullopt);
  summary.add({"pause drift over the opening's 320 pause units (3200 ms)",
               median_and_range(pause_drift, ms)});
}

}  // namespace kuimaru::figures
