// The whole program in a real window on the test's own X server: started from a folder of its
// own as a user starts it, driven by real key presses, and compared pixel for pixel with its
// own headless run at the same moments.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "category/category_transition.hpp"
#include "console/console.hpp"
#include "console/operation_text.hpp"
#include "flow/flow_state.hpp"
#include "menu/key_bar.hpp"
#include "tests/menu_screen.hpp"
#include "tests/support/flow_run.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using testing::Capture;
using testing::patience;
using testing::Point;

constexpr const char* caption = "杭丸体験版";

void write_file(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

struct TraceLine {
  long long ms = -1;  // the program's clock, with --trace-time
  std::string text;
};

// Whole lines only: the program may be writing the last one.
std::vector<TraceLine> parse_trace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    TraceLine line{-1, text.substr(start, end - start)};
    if (line.text.starts_with('[')) {
      const std::size_t close = line.text.find("] ");
      line.ms = std::stoll(line.text.substr(1, close - 1));
      line.text.erase(0, close + 2);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The texts of the `count` trace lines after the first line `anchor`.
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

// The trace line of entering category k's wait.
std::string category_waiting(int k) {
  return "state " + flow::to_string(flow::FlowState{flow::Stage::CategoryWaiting, k});
}

// The main menu has printed its texts once the eye twinkle draws its first highlight.
std::vector<std::string> main_menu_printed() {
  return {"state MainMenuWaiting",
          console::describe(menu::eye_twinkle_cycle().front(), console::ConsoleState{})};
}

// The eye highlights twinkle in the window's own time, so a press leaves them in either phase:
// the pixels of the radius-2 discs that the twinkle paints black are never compared.
const std::vector<Point>& eye_highlights() {
  static const std::vector<Point> points = [] {
    console::Console console;
    console::Operations black_discs{console::Clear{4}};
    for (const auto& disc : menu::eye_twinkle_discs()) {
      if (disc.colour == 0) black_discs.push_back(disc);
    }
    testing::render(console, black_discs);
    std::vector<Point> black;
    for (int y = 0; y < console::picture_height; ++y) {
      for (int x = 0; x < console::picture_width; ++x)
        if (console.screen_pixel(x, y) == console::black) black.push_back({x, y});
    }
    return black;
  }();
  return points;
}

Capture read_shot(const fs::path& file) {
  return console::read_png(file);
}

// One start of kuimaru in the window with its trace, from a folder of its own.
class WindowRun {
 public:
  WindowRun(const fs::path& folder, const std::vector<std::string>& options)
      : folder_(folder),
        trace_(without_file(folder / "trace")),
        process_(command(trace_, options), {.folder = folder, .log = log_file()}) {}

  testing::Process& process() { return process_; }
  std::vector<TraceLine> trace() const { return parse_trace(testing::file_text(trace_)); }

  const std::string& window() {
    if (window_.empty()) window_ = testing::window_of(process_.pid(), caption);
    return window_;
  }

  // Waits until the trace shows `texts` in this order, the first after line `from`, each after
  // the one before. Returns the index of the last; fails the test at the deadline or when the
  // program has ended first.
  std::optional<std::size_t> await(const std::vector<std::string>& texts, std::size_t from,
                                   std::chrono::milliseconds deadline = patience) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::size_t found = 0, at = from;
    std::vector<TraceLine> lines;
    for (bool ended = false;;) {
      ended = process_.wait_for_exit(std::chrono::milliseconds(0)).has_value();
      lines = trace();
      for (found = 0, at = from; at < lines.size() && found < texts.size(); ++at) {
        if (lines[at].text == texts[found]) ++found;
      }
      if (found == texts.size()) return at - 1;
      if (ended || std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ostringstream last;
    for (std::size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
      last << "\n  " << i << ": " << lines[i].text;
    ADD_FAILURE() << "the trace never showed \"" << texts[found] << "\" after line " << from
                  << (process_.wait_for_exit(std::chrono::milliseconds(0)) ? "; kuimaru ended" : "")
                  << "; its last lines:" << last.str() << "\nkuimaru's output:\n"
                  << output();
    return std::nullopt;
  }

  // Captures the window until it shows the headless shot `expected` but for the eye
  // highlights: the window shows what the program drew in its own time. When a difference is
  // left at the deadline, both pictures are kept beside each other in the run's folder.
  std::string await_picture(const fs::path& expected) {
    const Capture headless = read_shot(expected);
    const auto end = std::chrono::steady_clock::now() + patience;
    Capture shown;
    std::string left;
    do {
      shown = testing::capture_window(window());
      left = testing::difference(shown, headless, eye_highlights());
      if (left.empty()) return left;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    const std::string name = expected.stem().string();
    const fs::path in_window = folder_ / (name + "-window.png");
    const fs::path in_headless = folder_ / (name + "-headless.png");
    console::write_png(in_window, shown);
    console::write_png(in_headless, headless);
    return left + "; kept as " + in_window.string() + " and " + in_headless.string();
  }

  std::string press(const std::string& key) { return testing::press_keys(window(), {key}); }

  // Its standard output and error.
  std::string output() const { return testing::file_text(log_file()); }

 private:
  // The trace of an earlier run in the same folder must not be taken for this one's.
  static fs::path without_file(const fs::path& file) {
    fs::remove(file);
    return file;
  }
  static std::vector<std::string> command(const fs::path& trace,
                                          const std::vector<std::string>& options) {
    std::vector<std::string> arguments{(trace.parent_path() / "kuimaru").string(), "--trace",
                                       trace.string(), "--trace-time"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
  }
  fs::path log_file() const { return folder_ / "kuimaru.log"; }

  fs::path folder_;
  fs::path trace_;
  testing::Process process_;
  std::string window_;
};

// Each test runs kuimaru from a fresh folder that holds a copy of the executable; the folder
// is kept when the test fails.
class WindowProgram : public testing::XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = fs::canonical(testing::fresh_folder(
        std::string("window-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::copy_file(testing::kuimaru_executable(), folder_ / "kuimaru");
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  // Runs the same executable headless with `script` (shots go to the folder); returns its
  // trace.
  std::vector<TraceLine> run_headless(const std::string& script) {
    write_file(folder_ / "script", script);
    const testing::Ran ran = testing::run({(folder_ / "kuimaru").string(), "--headless", "--script",
                                           (folder_ / "script").string(), "--trace", "-"});
    EXPECT_EQ(ran.status, 0) << "the headless run failed on\n" << script;
    return parse_trace(ran.output);
  }

  fs::path shot(const std::string& name) const { return folder_ / (name + ".png"); }

  fs::path folder_;
};

// The main menu's texts printed, as the window has them when the test presses a key there.
std::string headless_main_menu() {
  return "until MainMenuWaiting\nsteps " + std::to_string(menu::key_bar_texts().size()) + "\n";
}

std::vector<std::string> category_printed(const std::vector<TraceLine>& headless, int k) {
  const std::string waiting = category_waiting(k);
  std::vector<std::string> texts{waiting};
  const auto prompt = lines_after(headless, waiting, category::category_prompt(k).size());
  texts.insert(texts.end(), prompt.begin(), prompt.end());
  return texts;
}

// Into the intersection category and back, then the coordinate area starts the program next to
// the executable in this one's place.
TEST_F(WindowProgram, ShowsWhatTheHeadlessRunShowsAndStartsTheAreaProgram) {
  const fs::path note = folder_ / "note";
  const fs::path area_program = folder_ / "KAZEMIRO.exe";
  testing::write_executable(area_program, "#!/bin/sh\nprintf '%s\\n' \"$0\" > '" + note.string() +
                                              ".part'\nmv '" + note.string() + ".part' '" +
                                              note.string() + "'\n");
  const auto headless =
      run_headless(headless_main_menu() + testing::into_category_prompted(2) + "shot " +
                   shot("category-2").string() + "\npress F5\n" + headless_main_menu() + "shot " +
                   shot("main-menu-again").string() + "\n");

  WindowRun program(folder_, {"--scale", "1"});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  auto at = program.await(main_menu_printed(), 0);
  ASSERT_TRUE(at);
  ASSERT_EQ(program.press("F2"), "");
  at = program.await(category_printed(headless, 2), *at + 1);
  ASSERT_TRUE(at);
  EXPECT_EQ(program.await_picture(shot("category-2")), "") << "the intersection menu";

  ASSERT_EQ(program.press("F5"), "");
  auto texts = main_menu_printed();
  texts.insert(texts.begin(), "state Returning");
  at = program.await(texts, *at + 1);
  ASSERT_TRUE(at);
  EXPECT_EQ(program.await_picture(shot("main-menu-again")), "") << "the main menu after a return";

  ASSERT_EQ(program.press("F4"), "");
  at = program.await({category_waiting(4)}, *at + 1);
  ASSERT_TRUE(at);
  ASSERT_EQ(program.press("F1"), "");
  ASSERT_TRUE(
      program.await({"state EntryRunning 4 1", "run \"KAZEMIRO.exe\"", "state Launched"}, *at + 1));
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();

  testing::wait_for_file(note);
  EXPECT_EQ(testing::file_text(note), area_program.string() + "\n")
      << "the area program did not run";
}

// A closing entry ends on the closing screen, which stays until the window is closed.
TEST_F(WindowProgram, AClosingEntryShowsTheClosingScreenUntilTheWindowCloses) {
  for (const int k : {1, 2}) {
    SCOPED_TRACE("category " + std::to_string(k) + ", F4");
    const auto headless =
        run_headless(headless_main_menu() + testing::into_category_prompted(k) +
                     "press F4\nuntil Halted\nshot " + shot("closing").string() + "\n");
    WindowRun program(folder_, {"--scale", "1"});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    auto at = program.await(main_menu_printed(), 0);
    ASSERT_TRUE(at);
    ASSERT_EQ(program.press("F" + std::to_string(k)), "");
    at = program.await(category_printed(headless, k), *at + 1);
    ASSERT_TRUE(at);
    ASSERT_EQ(program.press("F4"), "");
    ASSERT_TRUE(
        program.await({"state EntryRunning " + std::to_string(k) + " 4", "state Halted"}, *at + 1));
    EXPECT_EQ(program.await_picture(shot("closing")), "") << "the closing screen";

    EXPECT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
        << "kuimaru ended at the halt";
    EXPECT_EQ(
        testing::difference(testing::capture_window(program.window()), read_shot(shot("closing"))),
        "")
        << "the closing screen did not stay";
    ASSERT_EQ(testing::close_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }
}

// SIGTERM, SIGINT and SIGHUP each end the program as the close button does, whether it pauses
// with no key armed or twinkles waiting for one.
TEST_F(WindowProgram, EachEndSignalEndsItWithExitZero) {
  // clang-format off
  const struct { const char* moment; std::vector<std::string> awaited; } moments[] = {
      {"the opening's first pause", {"state Opening", "wait 200"}},
      {"the main menu's twinkle",   main_menu_printed()},
  };
  // clang-format on
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const auto& moment : moments) {
      SCOPED_TRACE(std::string(moment.moment) + ", signal " + std::to_string(signal));
      WindowRun program(folder_, {"--scale", "1"});
      ASSERT_TRUE(program.process().started()) << program.process().failure();
      ASSERT_TRUE(program.await(moment.awaited, 0));
      program.process().signal(signal);
      EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
    }
  }
}

// Lines of text, the last one whole or not.
std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         (text.empty() || text.ends_with('\n') ? 0 : 1);
}

// A window destroyed from outside is a close in every state: exit 0, at most one line said.
TEST_F(WindowProgram, AWindowDestroyedFromOutsideIsAClose) {
  const auto headless = run_headless(headless_main_menu() + testing::into_category_prompted(1));
  const std::vector<std::string> in_category = category_printed(headless, 1);
  const std::vector<std::string> halted = {"state EntryRunning 1 4", "state Halted"};
  struct Step {
    std::string key;
    std::vector<std::string> awaited;
  };
  // clang-format off
  const struct { const char* state; std::vector<Step> steps; } cases[] = {
      {"the opening",        {{"", {"state Opening"}}}},
      {"the main menu",      {{"", main_menu_printed()}}},
      {"a category menu",    {{"", main_menu_printed()}, {"F1", in_category}}},
      {"the closing screen", {{"", main_menu_printed()}, {"F1", in_category}, {"F4", halted}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    WindowRun program(folder_, {"--scale", "1"});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    std::size_t at = 0;
    for (const auto& step : c.steps) {
      if (!step.key.empty()) {
        ASSERT_EQ(program.press(step.key), "");
      }
      const auto found = program.await(step.awaited, at);
      ASSERT_TRUE(found);
      at = *found + 1;
    }
    ASSERT_EQ(testing::destroy_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
    EXPECT_LE(line_count(program.output()), 1u) << program.output();
  }
}

// Resized from outside to a size it cannot draw at, the window goes back to the last size it
// drew, where the screen stays as it was, and the program goes on.
TEST_F(WindowProgram, ASizeTooLargeToDrawKeepsTheLastOne) {
  run_headless(headless_main_menu() + "shot " + shot("main-menu").string() + "\n");
  WindowRun program(folder_, {"--scale", "1"});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  const auto at = program.await(main_menu_printed(), 0);
  ASSERT_TRUE(at);
  ASSERT_EQ(testing::resize_window(program.window(), 32767, 32767), "");
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (testing::window_size(program.window()) != std::pair{640, 432} &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(testing::window_size(program.window()), (std::pair{640, 432}));
  EXPECT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
      << program.output();
  EXPECT_EQ(program.await_picture(shot("main-menu")), "");
  ASSERT_EQ(program.press("F1"), "");
  EXPECT_TRUE(program.await({"press F1 taken", category_waiting(1)}, *at + 1));
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  EXPECT_EQ(program.output(), "");
}

// Window managers that read only WM_NAME find the caption in compound text; the UTF-8 name is
// there for the others.
TEST_F(WindowProgram, TheLegacyNameIsTheCaptionInCompoundText) {
  WindowRun program(folder_, {"--scale", "1"});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  ASSERT_TRUE(program.await({"state Opening"}, 0));
  EXPECT_EQ(testing::legacy_window_name(program.window()),
            std::string("COMPOUND_TEXT: ") + caption);
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
}

// Whether `folder` holds at least `count` frames within the deadline.
bool await_frames(const fs::path& folder, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    std::error_code error;
    std::size_t frames = 0;
    for (const auto& file : fs::directory_iterator(folder, error))
      frames += file.path().extension() == ".png" ? 1 : 0;
    if (frames >= count) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Headless, a signal ends the run where it stands: exit 0, every frame recorded so far a whole
// picture, no temporary file left, and the trace whole up to its last line.
TEST_F(WindowProgram, AnEndSignalEndsAHeadlessRecordingWhole) {
  // A wait for a category that is never entered keeps the run recording for a long time.
  write_file(folder_ / "script", "until CategoryWaiting 3\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const fs::path frames = folder_ / ("frames-" + std::to_string(signal));
    const fs::path trace = folder_ / ("trace-" + std::to_string(signal));
    testing::Process program(
        {(folder_ / "kuimaru").string(), "--headless", "--script", (folder_ / "script").string(),
         "--record", frames.string(), "--trace", trace.string()},
        {.folder = folder_, .log = folder_ / "kuimaru.log"});
    ASSERT_TRUE(program.started()) << program.failure();
    ASSERT_TRUE(await_frames(frames, 3));
    program.signal(signal);
    EXPECT_EQ(program.wait_for_exit(), 0) << testing::file_text(folder_ / "kuimaru.log");
    std::size_t count = 0;
    for (const auto& frame : fs::directory_iterator(frames)) {
      ++count;
      EXPECT_EQ(frame.path().extension(), ".png") << frame.path();
      EXPECT_EQ(console::read_png(frame.path()).width, console::picture_width) << frame.path();
    }
    EXPECT_GE(count, 3u);
    const std::string text = testing::file_text(trace);
    EXPECT_TRUE(text.ends_with('\n')) << "the trace was cut";
    EXPECT_NE(text.find("state Opening"), std::string::npos);
  }
}

// With long pause units the twinkle's pause lasts 10 of them; a press that arrives during it
// begins the transition at once, not when the pause would have ended. The program's own clock
// says so, whatever the machine's speed: the press is taken before the pause it came in is up.
TEST_F(WindowProgram, APressDuringTheTwinklesPauseIsTakenAtOnce) {
  // Long enough for a press sent as a pause begins to arrive within it on any machine, short
  // enough for the opening's 320 units to pass within the test's deadline.
  constexpr int pause_unit_ms = 100;
  constexpr int opening_units = 320;
  WindowRun program(folder_, {"--scale", "1", "--pause-unit-ms", std::to_string(pause_unit_ms)});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  ASSERT_EQ(testing::focus(program.window()), "");
  const auto pause =
      program.await({"state MainMenuWaiting", "wait 10"}, 0,
                    patience + std::chrono::milliseconds(opening_units * pause_unit_ms));
  ASSERT_TRUE(pause);
  ASSERT_EQ(program.press("F1"), "");
  const auto taken = program.await({"press F1 taken"}, *pause + 1);
  ASSERT_TRUE(taken);

  const auto trace = program.trace();
  ASSERT_GT(trace.size(), *taken + 1);
  EXPECT_EQ(trace[*taken + 1].text, "state CategoryTransition 1");
  std::size_t last_pause = *taken;
  while (last_pause > 0 && !trace[last_pause].text.starts_with("wait ")) --last_pause;
  const int units = std::stoi(trace[last_pause].text.substr(5));
  EXPECT_LT(trace[*taken].ms, trace[last_pause].ms + units * pause_unit_ms)
      << "the press came in the pause \"" << trace[last_pause].text << "\" at "
      << trace[last_pause].ms << " ms and was taken at " << trace[*taken].ms << " ms";
}

}  // namespace
}  // namespace kuimaru
