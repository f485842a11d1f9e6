// Starts without a window: /bin/true, the floor program, kuimaru --version and the headless
// tour, each run once in turn per round by the launcher.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bench/figures/probe/figures.hpp"
#include "bench/figures/probe/programs.hpp"
#include "bench/figures/probe/watched.hpp"
#include "category/category_transition.hpp"
#include "menu/key_bar.hpp"

namespace kuimaru::figures {

// Each figure's goal: at most this many times its baseline.
constexpr double tour_goal = 4.0;               // the headless tour / /bin/true
constexpr double tour_instructions_goal = 2.0;  // the tour / the floor program's drawing
constexpr double version_goal = 1.5;            // --version / /bin/true
constexpr double traced_goal = 1.1;             // the tour with its trace / without
constexpr int counted_runs = 3;                 // of valgrind's instruction counts

// Builds the script that every tour runs: the main menu, then categories 1 to 4, each left again
// with F5, then category 1 once more, where F4 leads to Halted. That makes five waits in the main
// menu and five in a category.
std::string tour_script() {
  // The number of steps comes from the program's own table of texts, so the script follows when a
  // text is added or removed.
  const std::string main_menu =
      "until MainMenuWaiting\nsteps " + std::to_string(menu::key_bar_texts().size()) + "\n";
  // The block for one category: its function key, the wait for its state, then as many steps as
  // its prompt has entries. For k = 2 it begins with "press F2" and "until CategoryWaiting 2".
  const auto category = [](int k) {
    return "press F" + std::to_string(k) + "\nuntil CategoryWaiting " + std::to_string(k) +
           "\nsteps " + std::to_string(category::category_prompt(k).size()) + "\n";
  };
  std::string script = main_menu;
  for (int k = 1; k <= 4; ++k) script += category(k) + "press F5\n" + main_menu;
  return script + category(1) + "press F4\nuntil Halted\n";
}

namespace {

// The tour's commands: plain, and writing its trace into a new file and over an old one.
struct Tour {
  std::vector<std::string> plain, traced;
  Path trace;
};

// Writes the script as well as naming it, so it must be called before any of these commands runs.
Tour tour_commands(const Path& kuimaru, const Path& folder) {
  const Path script = folder / "tour.script";
  std::ofstream(script) << tour_script();
  Tour tour{{kuimaru.string(), "--headless", "--pause-unit-ms", "0", "--script", script.string()},
            {},
            folder / "start.trace"};
  // The traced command is the plain one with two arguments appended, so the difference between
  // their times is the cost of the trace alone.
  tour.traced = tour.plain;
  tour.traced.insert(tour.traced.end(), {"--trace", tour.trace.string()});
  return tour;
}

// The steps and the event lines of a trace.
std::pair<int, int> steps_and_events(const Path& trace) {
  // Reads the finished trace whole and puts each line in one of two counts. A line such as "state
  // Halted" goes to the events, and whatever is_step does not exclude goes to the steps.
  std::istringstream lines(read_file(trace));
  int steps = 0, events = 0;
  // The conditional yields one of the two variables itself, so the increment lands on the count
  // that was chosen.
  for (std::string line; std::getline(lines, line);) ++(is_step(line) ? steps : events);
  return {steps, events};
}

// The names looked up here must match those given to run_in_turn: operator[] answers an unknown
// name with an empty Runs instead of an error. It is also why the map is not const.
void print_runs(std::map<std::string, Runs>& runs, int rounds) {
  SpreadTable table("rounds, each program once in turn");
  // Three rows for each program: its time, its page faults and its memory, under one common
  // description.
  const auto rows = [&](const std::string& name, const std::string& what) {
    table.add(what + " to its end", runs[name].wall_ms, ms);
    table.add(what + ": minor page faults", runs[name].minor_faults, count);
    table.add(what + ": peak resident set", runs[name].resident_kib, kib);
  };
  rows("true", "`/bin/true`");
  rows("floor", "the floor program, the tour's drawing in plain loops");
  rows("version", "`kuimaru --version`");
  rows("tour", "**headless tour, no trace**");
  // The traced tours get only a row for their time; their faults and memory are not listed.
  table.add("headless tour with `--trace FILE`, a new file, to its end", runs["traced"].wall_ms,
            ms);
  table.add("headless tour with `--trace FILE` replacing the round's trace before, to its end",
            runs["replacing"].wall_ms, ms);
  table.print();
  std::cout << "(" << rounds << " rounds after one that is not counted.)\n\n";
}

}  // namespace

void starts(int rounds, const Path& kuimaru, const Path& floor, const Path& folder,
            const Summary& summary) {
  // The script and the commands must exist before the rounds start, as the tour's runs read that
  // script.
  const Tour tour = tour_commands(kuimaru, folder);
  std::cout << "The tour's script (`tour.script`):\n\n```\n" << tour_script() << "```\n\n";
  // The order of the list matters. "replacing" has the same command and trace path as "traced" and
  // comes right after it, so it finds the trace that the same round has just written.
  std::map<std::string, Runs> runs = run_in_turn(rounds,
                                                 {{"true", {"/bin/true"}},
                                                  {"floor", {floor.string()}},
                                                  {"version", {kuimaru.string(), "--version"}},
                                                  {"tour", tour.plain},
                                                  {"traced", tour.traced, tour.trace},
                                                  {"replacing", tour.traced}},
                                                 folder / "start.log");
  print_runs(runs, rounds);
  // Read after all rounds, so the counts describe the trace left by the last run that wrote it.
  // The step count also goes into the summary's label below.
  const auto [steps, events] = steps_and_events(tour.trace);
  std::cout << "Steps in one tour: " << steps << " (and " << events
            << " event lines: states entered, presses taken).\n\n";

  // Instructions are counted in separate runs, apart from the timed rounds, so that valgrind's
  // slowdown never enters the times above.
  SpreadTable counts("runs of each under valgrind");
  const Spread true_count =
      counts.add("`/bin/true`", instructions({"/bin/true"}, counted_runs, folder), millions);
  const Spread floor_count = counts.add(
      "the floor program", instructions({floor.string()}, counted_runs, folder), millions);
  const Spread version_count =
      counts.add("`kuimaru --version`",
                 instructions({kuimaru.string(), "--version"}, counted_runs, folder), millions);
  const Spread tour_count = counts.add("**headless tour, no trace**",
                                       instructions(tour.plain, counted_runs, folder), millions);
  std::cout << "Instructions, in millions:\n\n";
  counts.print();

  // The spreads are computed again from the raw runs, as print_runs keeps its table to itself.
  // Both serve more than one row of the summary.
  const Spread true_time = spread_of(runs["true"].wall_ms);
  const Spread tour_time = spread_of(runs["tour"].wall_ms);
  // With a baseline of 1.5 ms, the goal of 4.0 allows the tour up to 6 ms.
  summary.add_ratio("headless tour (" + std::to_string(steps) + " steps), pauses at 0", tour_time,
                    true_time, "`/bin/true`", ms, tour_goal);
  // The baseline is the floor program here and not /bin/true, so the tour is held against the same
  // drawing done in plain loops.
  summary.add_ratio("headless tour: instructions", tour_count, floor_count,
                    "the floor program's drawing of the tour", millions, tour_instructions_goal);
  summary.add_ratio("`kuimaru --version`", spread_of(runs["version"].wall_ms), true_time,
                    "`/bin/true`", ms, version_goal);
  // Given without a goal: the row shows the ratio but holds it to no limit.
  summary.add_ratio("`kuimaru --version`: instructions", version_count, true_count, "`/bin/true`",
                    millions, std::nullopt);
  // Both traced tours are compared with the untraced tour, so the ratio isolates the trace: 1.1
  // allows it a tenth more time.
  summary.add_ratio("headless tour with `--trace FILE`, a new file",
                    spread_of(runs["traced"].wall_ms), tour_time, "without", ms, traced_goal);
  summary.add_ratio("headless tour with `--trace FILE` replacing an older trace",
                    spread_of(runs["replacing"].wall_ms), tour_time, "without", ms, traced_goal);
  // Memory is given as the largest peak of all rounds, not the median. The figure for --version
  // stands beside it as text, with no ratio.
  summary.add({"peak memory, headless tour", kib(spread_of(runs["tour"].resident_kib).max),
               "`kuimaru --version`: " + kib(spread_of(runs["version"].resident_kib).max)});
}

}  // namespace kuimaru::figures
