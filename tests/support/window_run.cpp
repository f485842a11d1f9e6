/*
 * Starts kuimaru in a real window, follows its trace file and compares what the window shows with
 * a headless run of the same program. WindowRun owns the process, the trace path and the window's
 * id; its waits read the trace again from disk until the awaited lines or the deadline come. The
 * two walks first make a headless run in their constructors, then press keys or click in the
 * window and wait for trace lines after each step. They carry the index of the last line found
 * from step to step, so that a repeated state, such as the main menu's, is not matched with its
 * earlier showing.
 */
#include "tests/support/window_run.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "category/category_transition.hpp"
#include "console/console.hpp"
#include "console/operation_text.hpp"
#include "console/pixel_rect.hpp"
#include "flow/flow_state.hpp"
#include "menu/key_bar.hpp"
#include "tests/menu_screen.hpp"
#include "tests/support/flow_run.hpp"

namespace kuimaru::testing {
namespace {

namespace fs = std::filesystem;

// Compared byte for byte with the window's name, so it has to change together with the program's
// title.
constexpr const char* caption = "杭丸体験版";

// The trace of an earlier run in the same folder must not be taken for this one's.
fs::path without_file(const fs::path& file) {
  fs::remove(file);
  return file;
}

// `run.start` must come first, as it names the program; `options` come last, after the trace
// options.
std::vector<std::string> command(const WindowRunOptions& run, const fs::path& trace,
                                 const std::vector<std::string>& options) {
  std::vector<std::string> arguments = run.start;
  arguments.insert(arguments.end(), {"--trace", trace.string(), "--trace-time"});
  arguments.insert(arguments.end(), options.begin(), options.end());
  return arguments;
}

}  // namespace

std::vector<TraceLine> parse_trace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::size_t start = 0;
  // Text after the last newline is left out, and a later reading picks it up once its line is
  // whole.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    TraceLine line{-1, text.substr(start, end - start)};
    if (line.text.starts_with('[')) {
      // In "[120] state Opening" `close` is 4: the three characters from 1 on give 120, and
      // erasing six leaves "state Opening".
      const std::size_t close = line.text.find("] ");
      line.ms = std::stoll(line.text.substr(1, close - 1));
      line.text.erase(0, close + 2);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Only the first line equal to `anchor` counts. Too few lines after it fail the test without
// ending it, and the shorter list is returned.
std::vector<std::string> lines_after(const std::vector<TraceLine>& trace, const std::string& anchor,
                                     std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].text != anchor) continue;
    for (std::size_t j = i + 1; j < trace.size() && texts.size() < count; ++j)
      texts.push_back(trace[j].text);
    break;
  }
  EXPECT_EQ(texts.size(), count) << "the trace has no " << count << " lines after " << anchor;
  return texts;
}

std::string category_waiting(int k) {
  return "state " + flow::to_string(flow::FlowState{flow::Stage::CategoryWaiting, k});
}

std::vector<std::string> main_menu_printed() {
  return {"state MainMenuWaiting",
          console::describe(menu::eye_twinkle_cycle().front(), console::ConsoleState{})};
}

// The prompt's size says how many headless trace lines to take after the wait; their texts come
// from that trace and are not described anew.
std::vector<std::string> category_printed(const std::vector<TraceLine>& headless, int k) {
  const std::string waiting = category_waiting(k);
  std::vector<std::string> texts{waiting};
  const auto prompt = lines_after(headless, waiting, category::category_prompt(k).size());
  texts.insert(texts.end(), prompt.begin(), prompt.end());
  return texts;
}

// Reaching the wait is not enough for a shot: one more step is made for each text of the key bar.
std::string headless_main_menu() {
  return "until MainMenuWaiting\nsteps " + std::to_string(menu::key_bar_texts().size()) + "\n";
}

// Found by drawing: the discs of colour 0 are painted on a screen cleared to colour 4, and the
// pixels that come out black are collected row by row. This is done once, at the first call.
const std::vector<Point>& eye_highlights() {
  static const std::vector<Point> points = [] {
    console::Console console;
    console::Operations black_discs{console::Clear{4}};
    for (const auto& disc : menu::eye_twinkle_discs()) {
      if (disc.colour == 0) black_discs.push_back(disc);
    }
    render(console, black_discs);
    std::vector<Point> black;
    for (int y = 0; y < console::picture_height; ++y) {
      for (int x = 0; x < console::picture_width; ++x)
        if (console.screen_pixel(x, y) == console::black) black.push_back({x, y});
    }
    return black;
  }();
  return points;
}

std::vector<TraceLine> run_headless(const fs::path& folder, const std::string& script) {
  // The stream is a temporary, closed at the end of this statement, so the script is whole on disk
  // before the program starts.
  std::ofstream(folder / "script") << script;
  const Ran ran = run({kuimaru_executable().string(), "--headless", "--script",
                       (folder / "script").string(), "--trace", "-"});
  EXPECT_EQ(ran.status, 0) << "the headless run failed on\n" << script;
  return parse_trace(ran.output);
}

// The script text reads both shot paths, so `headless` has to stay declared after them: members
// are initialised in the order of their declaration.
IntersectionAndBack::IntersectionAndBack(const fs::path& folder)
    : category_shot(folder / "category-2.png"),
      main_menu_shot(folder / "main-menu-again.png"),
      headless(run_headless(folder, headless_main_menu() + into_category_prompted(2) + "shot " +
                                        category_shot.string() + "\npress F5\n" +
                                        headless_main_menu() + "shot " + main_menu_shot.string() +
                                        "\n")) {}

std::optional<std::size_t> IntersectionAndBack::walk(WindowRun& program, std::size_t at) const {
  if (const std::string failure = program.press("F2"); !failure.empty()) {
    ADD_FAILURE() << failure;
    return std::nullopt;
  }
  // Each wait starts one line after the last match. Without that, the main menu lines awaited
  // after F5 could be matched with those printed before F2.
  auto found = program.await(category_printed(headless, 2), at + 1);
  if (!found) return found;
  EXPECT_EQ(program.await_picture(category_shot), "") << "the intersection menu";

  EXPECT_EQ(program.press("F5"), "");
  auto texts = main_menu_printed();
  texts.insert(texts.begin(), "state Returning");
  found = program.await(texts, *found + 1);
  if (!found) return found;
  EXPECT_EQ(program.await_picture(main_menu_shot), "") << "the main menu after a return";

  EXPECT_EQ(program.press("F4"), "");
  found = program.await({category_waiting(4)}, *found + 1);
  if (!found) return found;
  // F1 is only sent; what it starts is left to the caller, who gets the index of the wait before
  // it.
  EXPECT_EQ(program.press("F1"), "");
  return found;
}

// The order of the members matters: `folder_` is needed for the log's path, and the old trace is
// removed before `process_` starts writing a new one.
WindowRun::WindowRun(const WindowRunOptions& run, const std::vector<std::string>& options)
    : folder_(run.folder),
      trace_(without_file(run.folder / "trace")),
      process_(command(run, trace_, options),
               {.folder = run.working_folder.empty() ? run.folder : run.working_folder,
                .log = log_file()}) {}

// The id is looked up at the first use and kept. An empty result is not kept, so the next call
// searches again.
const std::string& WindowRun::window() {
  if (window_.empty()) window_ = window_of(process_.pid(), caption);
  return window_;
}

// Other lines may stand between the awaited ones, and line `from` itself is looked at too. `texts`
// must not be empty, since the result is the index of its last match.
std::optional<std::size_t> WindowRun::await(const std::vector<std::string>& texts, std::size_t from,
                                            std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::size_t found = 0, at = from;
  std::vector<TraceLine> lines;
  for (bool ended = false;;) {
    // Asked before the trace is read: once the program has ended, the trace read next is complete.
    // The other way round, lines written in between would be missed.
    ended = process_.wait_for_exit(std::chrono::milliseconds(0)).has_value();
    lines = trace();
    // With A and C awaited from 0 in the lines A, B, C, `found` reaches 2 at index 2 and `at` is
    // then 3, hence the `at - 1` below.
    for (found = 0, at = from; at < lines.size() && found < texts.size(); ++at) {
      if (lines[at].text == texts[found]) ++found;
    }
    if (found == texts.size()) return at - 1;
    if (ended || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The last eight lines at most: of 20 lines, those from 12 to 19. `texts[found]` is the first
  // text that was not matched.
  std::ostringstream last;
  for (std::size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
    last << "\n  " << i << ": " << lines[i].text;
  ADD_FAILURE() << "the trace never showed \"" << texts[found] << "\" after line " << from
                << (process_.wait_for_exit(std::chrono::milliseconds(0)) ? "; kuimaru ended" : "")
                << "; its last lines:" << last.str() << "\nkuimaru's output:\n"
                << output();
  return std::nullopt;
}

std::string WindowRun::await_picture(const fs::path& expected) {
  const Capture headless = console::read_png(expected);
  const auto end = std::chrono::steady_clock::now() + patience;
  Capture shown;
  std::string left;
  // Captures at least once, and again until the pictures agree, because a line in the trace does
  // not mean that the window already shows the drawing.
  do {
    shown = capture_window(window());
    left = difference(shown, headless, eye_highlights());
    if (left.empty()) return left;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  // For "category-2.png" the kept files are "category-2-window.png" and "category-2-headless.png";
  // the first is the last capture made.
  const std::string name = expected.stem().string();
  const fs::path in_window = folder_ / (name + "-window.png");
  const fs::path in_headless = folder_ / (name + "-headless.png");
  console::write_png(in_window, shown);
  console::write_png(in_headless, headless);
  return left + "; kept as " + in_window.string() + " and " + in_headless.string();
}

namespace {

// The first press of the trace from line `from` on, or nothing.
std::optional<std::string> first_press(const std::vector<TraceLine>& trace, std::size_t from) {
  for (std::size_t i = from; i < trace.size(); ++i) {
    if (trace[i].text.starts_with("press ")) return trace[i].text;
  }
  return std::nullopt;
}

}  // namespace

// Goes the same way by keyboard: category 2, back, then category 1. Only the printed prompts are
// taken from this trace.
KeyCapClicks::KeyCapClicks(const fs::path& folder)
    : headless(run_headless(folder, headless_main_menu() + into_category_prompted(2) +
                                        "press F5\n" + headless_main_menu() +
                                        into_category_prompted(1))) {}

std::optional<std::size_t> KeyCapClicks::walk(WindowRun& program, int scale, Point origin) const {
  using Points = std::vector<console::ScreenPoint>;
  // Maps a screen pixel to the middle of its block: at scale 3 and origin (0, 0), x = 54 covers
  // 162 to 164 and 163 is clicked.
  const auto click = [&](console::ScreenPoint p) {
    const std::string failure =
        program.click(origin.x + p.x * scale + scale / 2, origin.y + p.y * scale + scale / 2);
    EXPECT_EQ(failure, "");
    return failure.empty();
  };
  // Clicks on nothing, then a click on `cap` (without one, F5 on the keyboard), whose lines
  // must come next, its press the first after the clicks.
  const auto nothing_then = [&](std::size_t from, const Points& nothing,
                                std::optional<console::ScreenPoint> cap,
                                const std::vector<std::string>& awaited) {
    for (const auto& p : nothing) {
      if (!click(p)) return std::optional<std::size_t>();
    }
    if (cap) {
      if (!click(*cap)) return std::optional<std::size_t>();
    } else {
      EXPECT_EQ(program.press("F5"), "");
    }
    // The cap's press comes after the clicks on nothing, so a click that did hit a cap would leave
    // an earlier press line, which the check below finds. Line `from` is searched too and must not
    // be a press itself.
    const auto found = program.await(awaited, from);
    if (found) {
      EXPECT_EQ(first_press(program.trace(), from), awaited.front());
    }
    return found;
  };

  auto at = program.await({"state Opening", "wait 200"}, 0);
  if (!at) return at;
  at = nothing_then(*at, {{54, 421}, {142, 421}, {230, 421}, {318, 421}, {406, 421}}, std::nullopt,
                    {"press F5 dropped"});
  if (!at) return at;
  at = program.await(main_menu_printed(), *at);
  if (!at) return at;
  // F2's corner is (102, 412), so (101, 425) lies one column left of the cap and (54, 411) one row
  // above the caps.
  at = nothing_then(*at, {{13, 421}, {95, 421}, {54, 411}, {101, 425}, {406, 421}},
                    console::ScreenPoint{102, 412},
                    {"press F2 taken", "state CategoryTransition 2"});
  if (!at) return at;
  at = program.await(category_printed(headless, 2), *at);
  if (!at) return at;
  auto back = main_menu_printed();
  back.insert(back.begin(), {"press F5 taken", "state Returning"});
  // The cap ends at (446, 431): x = 447 is the first column beyond it, and row 411 is the last
  // above it.
  at = nothing_then(*at, {{447, 421}, {406, 411}}, console::ScreenPoint{446, 431}, back);
  if (!at) return at;
  at = nothing_then(*at, {}, console::ScreenPoint{54, 421}, {"press F1 taken"});
  if (!at) return at;
  at = program.await(category_printed(headless, 1), *at);
  if (!at) return at;
  return nothing_then(*at, {}, console::ScreenPoint{278, 412},
                      {"press F4 taken", "state EntryRunning 1 4", "state Halted"});
}

}  // namespace kuimaru::testing
