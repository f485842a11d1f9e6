// Key press to the first step of its action, and to the moment the window shows it: each
// press is one `xdotool key`, and the X server's raw key event marks when the key reached it.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>

#include "bench/figures/probe/figures.hpp"
#include "bench/figures/probe/programs.hpp"
#include "bench/figures/probe/watched.hpp"

namespace kuimaru::figures {
namespace {

using console::Pixel;
using console::PixelRect;

constexpr double key_latency_goal_ms = 1000.0 / 60.0;
constexpr PixelRect whole_window{0, 0, console::picture_width, console::picture_height};

// What the window showed, read back from the server until it was there.
struct Sighting {
  Clock::time_point seen;         // the end of the first read-back that showed it
  Clock::time_point last_unseen;  // the start of the read-back before, which did not
  int read_backs = 0;
};

constexpr auto pixel_poll_interval = std::chrono::microseconds(250);

// Reads `rect` of the window back, every pixel_poll_interval, until `shows` accepts it.
Sighting watch(XServer& x, Watched& program, Window window, PixelRect rect,
               const std::function<bool(const std::vector<Pixel>&)>& shows,
               Clock::time_point since) {
  Sighting sighting{{}, since, 0};
  const auto deadline = Clock::now() + patience;
  for (;;) {
    const auto before = Clock::now();
    const bool showing = shows(x.pixels(window, rect));
    const auto after = Clock::now();
    ++sighting.read_backs;
    if (showing) {
      sighting.seen = after;
      return sighting;
    }
    sighting.last_unseen = before;
    if (after > deadline) throw Failure("the window did not show it in time");
    program.pump(after + pixel_poll_interval);
  }
}

// ---------------------------------------------------------------------------------------------
// Key press to the first step of its action

struct PressTimes {
  double to_server_ms;  // xdotool spawned to the key handed out by the X server
  double to_taken_ms;   // from there to `press F<n> taken` read
  double to_step_ms;    // from there to the action's first step read
  double raw_ms;        // xdotool spawned to the action's first step read
  double to_shown_ms;   // from the key at the server to the first step's area changed in the window
  double shown_resolution_ms;
};

struct Presses {
  std::vector<double> to_server, to_taken, to_step, raw, to_shown, shown_resolution;
  void add(const PressTimes& t) {
    to_server.push_back(t.to_server_ms);
    to_taken.push_back(t.to_taken_ms);
    to_step.push_back(t.to_step_ms);
    raw.push_back(t.raw_ms);
    to_shown.push_back(t.to_shown_ms);
    shown_resolution.push_back(t.shown_resolution_ms);
  }
};

// The area of the step `box` or `boxf` x1 y1 x2 y2 c. The window shows a long run of drawing
// at most once per refresh, so the step itself may never be seen there: the next steps can
// cover it before the show. What the user sees first is the area changed from what it was.
PixelRect step_area(const std::string& step) {
  std::istringstream words(step);
  std::string verb;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!(words >> verb >> x1 >> y1 >> x2 >> y2) || (verb != "box" && verb != "boxf"))
    throw Failure("no area to watch for the step \"" + step + "\"");
  const auto round = [](double v) { return int(std::lround(v)); };
  return {std::max(0, round(std::min(x1, x2))), std::max(0, round(std::min(y1, y2))),
          std::min(console::picture_width, round(std::max(x1, x2)) + 1),
          std::min(console::picture_height, round(std::max(y1, y2)) + 1)};
}

Clock::time_point key_at_server(XServer& x, Watched& program, const std::string& key,
                                Clock::time_point since) {
  std::optional<Clock::time_point> at;
  const int keycode = x.keycode(key);
  if (!program.pump(Clock::now() + patience,
                    [&] { return (at = x.key_pressed(keycode, since)).has_value(); }))
    throw Failure("the X server handed out no press of " + key);
  return *at;
}

std::vector<Pixel> part_of(const std::vector<Pixel>& screen, PixelRect rect) {
  std::vector<Pixel> out;
  for (int y = rect.y0; y < rect.y1; ++y) {
    const auto row = screen.begin() + y * console::picture_width;
    out.insert(out.end(), row + rect.x0, row + rect.x1);
  }
  return out;
}

PressTimes press(XServer& x, Watched& program, Window window, int function_key) {
  const std::string key = "F" + std::to_string(function_key);
  const std::vector<Pixel> before = x.pixels(window, whole_window);
  const auto xdotool = start({"xdotool", "key", key});
  const auto spawned = xdotool->started_at();
  const auto taken = program.await("\"press " + key + " taken\"", [&](const std::string& line) {
    if (line == "press " + key + " dropped") throw Failure("kuimaru dropped " + key);
    return line == "press " + key + " taken";
  });
  const auto step = program.await("the first step after " + key, is_step);
  const PixelRect area = step_area(step.text);
  const std::vector<Pixel> unchanged = part_of(before, area);
  const Sighting shown = watch(
      x, program, window, area, [&](const auto& pixels) { return pixels != unchanged; }, step.at);
  const auto at_server = key_at_server(x, program, key, spawned);
  expect_clean_end(xdotool->wait_for_end().status, "xdotool");
  return {ms_between(spawned, at_server),    ms_between(at_server, taken.at),
          ms_between(at_server, step.at),    ms_between(spawned, step.at),
          ms_between(at_server, shown.seen), ms_between(shown.last_unseen, shown.seen)};
}

// A key that kuimaru ignores: what xdotool's start costs, and that it brings no trace line.
std::pair<double, double> press_ignored_key(XServer& x, Watched& program) {
  const std::size_t mark = program.lines().size();
  const auto xdotool = start({"xdotool", "key", "F12"});
  const auto at_server = key_at_server(x, program, "F12", xdotool->started_at());
  const testing::Ended ended = xdotool->wait_for_end();
  expect_clean_end(ended.status, "xdotool");
  program.pump_for(std::chrono::milliseconds(20));
  if (program.lines().size() != mark) throw Failure("F12 brought a trace line");
  return {ms_between(xdotool->started_at(), at_server),
          ms_between(xdotool->started_at(), ended.at)};
}

// Ends the program with SIGTERM and reports its peak memory.
void print_memory(Watched& program, const std::string& where, const Summary& summary) {
  const long hwm =
      status_field("/proc/" + std::to_string(program.program().pid()) + "/status", "VmHWM");
  const Ended ended = program.end();
  std::cout << "Peak memory " << where << ": VmHWM " << hwm << " KiB just before the end; "
            << "peak resident set (wait4) " << ended.max_resident_kib << " KiB.\n\n";
  summary.add({"peak memory in the window (" + where + ")",
               kib(double(std::max(hwm, ended.max_resident_kib)))});
}

}  // namespace

void keys(int cycles, const std::filesystem::path& kuimaru, const Summary& summary) {
  XServer x;
  Watched program(x, kuimaru, {"--scale", "1"});
  const Window window = program.window().first;
  program.await_main_menu_wait();
  x.focus(window);
  // The presses fall at every phase of the twinkle, whose two pauses last 200 ms.
  std::mt19937 random(20261101);
  std::uniform_int_distribution<int> phase_ms(0, 200);
  Presses twinkle, category_wait;
  std::vector<double> ignored_to_server, ignored_run;
  int twinkle_pausing = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const int k = 1 + cycle % 4;
    program.pump_for(std::chrono::milliseconds(phase_ms(random)));
    if (program.lines().back().text.starts_with("wait")) ++twinkle_pausing;
    twinkle.add(press(x, program, window, k));
    program.await_category_wait(k);
    program.pump_for(std::chrono::milliseconds(50 + phase_ms(random)));
    const auto [to_server, run] = press_ignored_key(x, program);
    ignored_to_server.push_back(to_server);
    ignored_run.push_back(run);
    program.pump_for(std::chrono::milliseconds(50));
    category_wait.add(press(x, program, window, 5));
    program.await_main_menu_wait();
  }

  SpreadTable table("presses");
  const auto add_case = [&](const std::string& name, const Presses& p) {
    table.add(name + ": xdotool spawned → key at the X server", p.to_server, fine_ms);
    table.add(name + ": key at the X server → `press F<n> taken` read", p.to_taken, fine_ms);
    const Spread less =
        table.add("**" + name + ": key at the X server → first step read** (less xdotool)",
                  p.to_step, fine_ms);
    const Spread raw =
        table.add(name + ": xdotool spawned → first step read (raw)", p.raw, fine_ms);
    const Spread shown =
        table.add(name + ": key at the X server → the first step's area changed in the window",
                  p.to_shown, fine_ms);
    table.add(name + ": resolution of that (the read-back before saw nothing yet)",
              p.shown_resolution, fine_ms);
    summary.add({"key press → first step, " + name,
                 "less xdotool: median " + fine_ms(less.median) + ", max " + fine_ms(less.max) +
                     "; raw: median " + fine_ms(raw.median) + ", max " + fine_ms(raw.max) +
                     "; to its area changed in the window: median " + fine_ms(shown.median) +
                     ", max " + fine_ms(shown.max),
                 "-", std::nullopt, std::nullopt,
                 "under 16.7 ms (one refresh at 60 Hz), every press",
                 less.max < key_latency_goal_ms});
  };
  add_case("main menu, twinkle pausing", twinkle);
  add_case("category menu waiting", category_wait);
  table.add("F12 (ignored): xdotool spawned → key at the X server", ignored_to_server, fine_ms);
  table.add("F12 (ignored): xdotool spawned → xdotool ended", ignored_run, fine_ms);
  table.print();
  std::cout << twinkle_pausing << " of the " << cycles
            << " main-menu presses were sent while the twinkle's last step was a pause.\n\n";
  print_memory(program, "after the four categories and back, " + std::to_string(cycles) + " times",
               summary);
}

}  // namespace kuimaru::figures
