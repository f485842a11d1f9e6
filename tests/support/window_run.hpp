#pragma once

// One start of kuimaru in a real window on the tests' X server, with its trace, and what the
// window tests compare it with: the same program's headless run at the same moments.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru::testing {

struct TraceLine {
  long long ms = -1;  // the program's clock, with --trace-time
  std::string text;
};

// Whole lines only: the program may be writing the last one.
std::vector<TraceLine> parse_trace(const std::string& text);

// The texts of the `count` trace lines after the first line `anchor`.
std::vector<std::string> lines_after(const std::vector<TraceLine>& trace, const std::string& anchor,
                                     std::size_t count);

// The trace line of entering category k's wait.
std::string category_waiting(int k);

// The main menu has printed its texts once the eye twinkle draws its first highlight.
std::vector<std::string> main_menu_printed();

// The trace lines of category k's wait and its printed prompt, taken from a headless trace.
std::vector<std::string> category_printed(const std::vector<TraceLine>& headless, int k);

// Script lines that go on until the main menu has printed its texts, as the window has them
// when a test presses a key there.
std::string headless_main_menu();

// The eye highlights twinkle in the window's own time, so a press leaves them in either phase:
// the pixels of the radius-2 discs that the twinkle paints black are never compared.
const std::vector<Point>& eye_highlights();

// Runs this build's kuimaru headless in `folder` with `script` (shots go where it says);
// returns its trace.
std::vector<TraceLine> run_headless(const std::filesystem::path& folder, const std::string& script);

class WindowRun;

// The way into the intersection category and back to the main menu, then into the coordinate
// area's category, where F1 is pressed for the entry that starts the area program. The
// headless run shoots the category and the main menu after the return into `folder`, and the
// window is compared with each. The walk starts after trace line `at`, the main menu printed,
// and returns the line of the coordinate area's category waiting, after which F1 was pressed.
struct IntersectionAndBack {
  explicit IntersectionAndBack(const std::filesystem::path& folder);
  std::optional<std::size_t> walk(WindowRun& program, std::size_t at) const;

  std::filesystem::path category_shot, main_menu_shot;
  std::vector<TraceLine> headless;
};

// A walk by left clicks on the key caps, each at the middle of a screen pixel's block at
// `scale` in a window whose screen starts at window pixel `origin`, compared with the headless run
// driven by the keyboard: clicks on the caps the opening does not show, then F5 by the keyboard,
// dropped; in the main menu clicks beside F1, between F1 and F2 and on F5's place, then F2's top
// left corner; in the intersection menu clicks beside and above F5, then its bottom right corner;
// back in the main menu F1's middle; in the traverse menu F4's top left corner, the closing entry.
// Every click beside a cap is nothing: the first press after it is the one the walk expects.
// Returns the line of the halt.
struct KeyCapClicks {
  explicit KeyCapClicks(const std::filesystem::path& folder);
  std::optional<std::size_t> walk(WindowRun& program, int scale, Point origin = {0, 0}) const;

  std::vector<TraceLine> headless;
};

struct WindowRunOptions {
  std::filesystem::path folder;               // where the trace, the log and kept pictures go
  std::vector<std::string> start;             // the command that starts kuimaru, before its options
  std::filesystem::path working_folder = {};  // empty: `folder`
};

class WindowRun {
 public:
  // Starts kuimaru with its trace in the run's folder, then `options`.
  WindowRun(const WindowRunOptions& run, const std::vector<std::string>& options);

  Process& process() { return process_; }
  std::vector<TraceLine> trace() const { return parse_trace(file_text(trace_)); }
  const std::string& window();

  // Waits until the trace shows `texts` in this order, the first after line `from`, each after
  // the one before. Returns the index of the last; fails the test at the deadline or when the
  // program has ended first.
  std::optional<std::size_t> await(const std::vector<std::string>& texts, std::size_t from,
                                   std::chrono::milliseconds deadline = patience);

  // Captures the window until it shows the headless shot `expected` but for the eye
  // highlights: the window shows what the program drew in its own time. When a difference is
  // left at the deadline, both pictures are kept beside each other in the run's folder.
  std::string await_picture(const std::filesystem::path& expected);

  std::string press(const std::string& key) { return press_keys(window(), {key}); }
  // A left click on window pixel (x, y).
  std::string click(int x, int y) { return testing::click(window(), x, y); }

  // Its standard output and error.
  std::string output() const { return file_text(log_file()); }

 private:
  std::filesystem::path log_file() const { return folder_ / "kuimaru.log"; }

  std::filesystem::path folder_;
  std::filesystem::path trace_;
  Process process_;
  std::string window_;
};

}  // namespace kuimaru::testing
