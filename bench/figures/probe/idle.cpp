// What a waiting menu costs: CPU, wake-ups and system calls while the main menu twinkles,
// beside an Xlib window that puts a small image ten times a second as the twinkle shows its
// eye; and while a category menu and the closing screen wait, which should cost nothing.

#include <signal.h>

#include <iostream>
#include <iterator>
#include <sstream>

#include "bench/figures/probe/figures.hpp"
#include "bench/figures/probe/programs.hpp"
#include "bench/figures/probe/watched.hpp"

namespace kuimaru::figures {
namespace {

// The first two goals are ratios to the twinkle baseline, the last two absolute shares of one
// core. A main menu at 0.30 % beside a baseline at 0.24 % makes 1.25, within 1.5.
constexpr double cpu_goal = 1.5;       // the main menu / the twinkle baseline
constexpr double calls_goal = 2.0;     // the same, of system calls
constexpr double nothing_goal = 0.1;   // % of one core: a category menu, the closing screen
constexpr double unpaused_goal = 5.0;  // % with pauses of no length: no busy loop
// Let pass before each CPU measurement, so that the work of starting or of changing menus stays
// out of the sample.
constexpr auto settle = std::chrono::seconds(1);

// Rates over one measurement. The percentages are of one core, from two kernel counters: both are
// printed, but only the schedstat one reaches the summary.
struct Idle {
  double stat_percent = 0, schedstat_percent = 0, wakeups_per_s = 0, lines_per_s = 0;
};

// Takes a snapshot of the counters on either side of the wait and divides by the time between the
// snapshots themselves, not by `duration`, so that a wait that overruns does not raise the rates.
// For example, 0.02 s of CPU between snapshots 10 s apart gives 0.2 %.
Idle measure_idle(Watched& program, std::chrono::seconds duration) {
  const pid_t pid = program.program().pid();
  // Lines are counted by the growth of the list, which must therefore not shrink during the wait.
  const std::size_t mark = program.lines().size();
  const CpuUse before = cpu_use(pid);
  program.pump_for(duration);
  const CpuUse after = cpu_use(pid);
  const double seconds = ms_between(before.at, after.at) / 1000;
  return {100 * (after.stat_s - before.stat_s) / seconds,
          100 * (after.schedstat_s - before.schedstat_s) / seconds,
          double(after.switches - before.switches) / seconds,
          double(program.lines().size() - mark) / seconds};
}

// System calls over `duration`, as strace counts them for all the program's threads: all of
// them, those that failed, and the name of the most frequent with its count and failures.
struct Calls {
  double per_s = 0, failed_per_s = 0;
  std::string most_name;
  long most = 0, most_failed = 0;
};

// Attaches strace to the running program, so callers measure CPU first: tracing would add its own
// cost to those figures. Each call uses the same counts file, read back before the next one
// overwrites it.
Calls count_calls(Watched& program, std::chrono::seconds duration, const Path& folder) {
  const Path counts = folder / "strace.counts";
  auto strace = start({"strace", "-c", "-f", "-q", "-o", counts.string(), "-p",
                       std::to_string(program.program().pid())},
                      {.log = folder / "strace.log"});
  program.pump_for(std::chrono::milliseconds(200));  // attached
  program.pump_for(duration);
  // An interrupted strace detaches and leaves the program running, which measure_menus needs for
  // the keys that follow.
  strace->signal(SIGINT);
  // strace ends by the interrupt, once it has written its counts.
  const int status = strace->wait_for_end().status;
  // Both endings are good: a plain 0, or 130, which is 128 + 2 for SIGINT.
  if (status != 0 && status != 128 + SIGINT) expect_clean_end(status, "strace");
  Calls calls;
  std::istringstream lines(read_file(counts));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // Keeps only rows that begin with a number, which drops the heading and the dashed rules.
    if (w.size() < 5 || w[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    // The errors column is blank for a call that never failed, so the word count tells the two
    // forms apart: "50.00 0.001 10 100 5 futex" has six words and gives 100 made, 5 failed;
    // without the 5 it has five words and failed is 0.
    const long made = std::stol(w[3]), failed = w.size() == 6 ? std::stol(w[4]) : 0;
    // The total must not compete for the most frequent call, since no single row can exceed it.
    if (w.back() == "total") {
      calls.per_s = double(made) / double(duration.count());
      calls.failed_per_s = double(failed) / double(duration.count());
    } else if (made > calls.most) {
      // strace sorts its rows by time, not by count, so the largest count is searched for. The two
      // rates are passed through because the whole struct is replaced; on a tie the earlier row
      // stays.
      calls = {calls.per_s, calls.failed_per_s, w.back(), made, failed};
    }
  }
  return calls;
}

// The cells follow the order of the heading that idle() prints, so the two change together. A null
// `calls` marks a wait that was not traced and prints a dash.
void print_row(const std::string& run, const std::string& name, const Idle& m, const Calls* calls) {
  std::cout << "| " << run << " | " << name << " | " << fixed(m.stat_percent, 2) << " % | "
            << fixed(m.schedstat_percent, 3) << " % | " << fixed(m.wakeups_per_s, 1) << " | "
            << fixed(m.lines_per_s, 1) << " | ";
  if (calls) {
    std::cout << fixed(calls->per_s, 1) << " (" << fixed(calls->failed_per_s, 1) << " failed); "
              << calls->most_name << " " << calls->most << " (" << calls->most_failed
              << " failed) |\n";
  } else {
    std::cout << "- |\n";
  }
}

// The samples of every run, for the summary.
struct IdleRuns {
  // One entry per run in each list; the CPU lists hold schedstat percentages.
  std::vector<double> baseline_cpu, baseline_calls, menu_cpu, menu_calls, category_cpu, closing_cpu,
      unpaused_cpu, peak_kib;
};

void measure_baseline(XServer& x, const Path& xlib_window, std::chrono::seconds duration,
                      const Path& folder, const std::string& run, IdleRuns& runs) {
  Watched twinkle(x, {xlib_window.string(), "--twinkle"});
  twinkle.window();
  // The line comes after the first picture is put, so only the twinkle remains to be measured.
  // With a put every 100 ms, about 10 trace lines a second are expected.
  twinkle.await_line("shown");
  twinkle.pump_for(settle);
  const Idle idle = measure_idle(twinkle, duration);
  const Calls calls = count_calls(twinkle, duration, folder);
  twinkle.end();
  print_row(run, "Xlib twinkle baseline", idle, &calls);
  runs.baseline_cpu.push_back(idle.schedstat_percent);
  runs.baseline_calls.push_back(calls.per_s);
}

// Takes one process through three waits in a fixed order: main menu, F1 to category 1, F4 to the
// closing screen. Each key is sent only after the wait before it has been measured, and each new
// state is awaited before it settles.
void measure_menus(XServer& x, const Path& kuimaru, std::chrono::seconds duration,
                   const Path& folder, const std::string& run, IdleRuns& runs) {
  Watched program(x, kuimaru, {"--scale", "1"});
  const Window window = program.window().first;
  program.await_main_menu_wait();
  program.pump_for(settle);
  const Idle menu = measure_idle(program, duration);
  const Calls calls = count_calls(program, duration, folder);
  // xdotool is given no window, so its keys go to whichever one has the focus.
  x.focus(window);
  expect_clean_end(start({"xdotool", "key", "F1"})->wait_for_end().status, "xdotool");
  program.await_category_wait(1);
  program.pump_for(settle);
  const Idle category = measure_idle(program, duration);
  expect_clean_end(start({"xdotool", "key", "F4"})->wait_for_end().status, "xdotool");
  program.await_line("state Halted");
  program.pump_for(settle);
  const Idle closing = measure_idle(program, duration);
  // Read before end(), as the /proc entry goes with the process.
  const long hwm =
      status_field("/proc/" + std::to_string(program.program().pid()) + "/status", "VmHWM");
  const Ended ended = program.end();
  runs.peak_kib.push_back(double(std::max(hwm, ended.max_resident_kib)));
  print_row(run, "main menu waits", menu, &calls);
  print_row(run, "category 1 waits", category, nullptr);
  print_row(run, "the closing screen stays", closing, nullptr);
  runs.menu_cpu.push_back(menu.schedstat_percent);
  runs.menu_calls.push_back(calls.per_s);
  runs.category_cpu.push_back(category.schedstat_percent);
  runs.closing_cpu.push_back(closing.schedstat_percent);
}

// With pauses of no length the twinkle still waits for each refresh of the display.
void measure_unpaused(XServer& x, const Path& kuimaru, std::chrono::seconds duration,
                      const std::string& run, IdleRuns& runs) {
  // No strace here: this run only checks the CPU against unpaused_goal.
  Watched program(x, kuimaru, {"--scale", "1", "--pause-unit-ms", "0"});
  program.window();
  program.await_main_menu_wait();
  program.pump_for(settle);
  const Idle unpaused = measure_idle(program, duration);
  program.end();
  print_row(run, "main menu waits, pauses of 0 ms", unpaused, nullptr);
  runs.unpaused_cpu.push_back(unpaused.schedstat_percent);
}

// Judges the worst run, not the median: 0.02, 0.03 and 0.12 % miss a limit of 0.1 %. The dash and
// the empty values stand where a baseline and its ratio would be.
void add_at_most(const Summary& summary, const std::string& name, const std::vector<double>& cpu,
                 double most) {
  const Spread spread = spread_of(cpu);
  summary.add({name, "max " + percent(spread.max) + " of one core", "-", std::nullopt, std::nullopt,
               "under " + percent(most), spread.max < most});
}

}  // namespace

void idle(int runs, int seconds, const Path& kuimaru, const Path& xlib_window, const Path& folder,
          const Summary& summary) {
  const auto duration = std::chrono::seconds(seconds);
  XServer x;
  std::cout << "| run | while | CPU: utime + stime | CPU: schedstat | wake-ups/s | trace "
               "lines/s | system calls/s; the most frequent in "
            << seconds << " s |\n"
            << "|--:|---|--:|--:|--:|--:|---|\n";
  IdleRuns all;
  // Baseline and program alternate within each run, so a slow change in the machine's load touches
  // both sides of the ratios.
  for (int run = 1; run <= runs; ++run) {
    measure_baseline(x, xlib_window, duration, folder, std::to_string(run), all);
    measure_menus(x, kuimaru, duration, folder, std::to_string(run), all);
    measure_unpaused(x, kuimaru, duration, std::to_string(run), all);
  }
  std::cout << "\n";
  const Unit cpu{"%", 3}, calls{"/s", 1};
  summary.add_ratio("CPU while the main menu waits (schedstat)", spread_of(all.menu_cpu),
                    spread_of(all.baseline_cpu), "the Xlib twinkle baseline", cpu, cpu_goal);
  summary.add_ratio("system calls while the main menu waits", spread_of(all.menu_calls),
                    spread_of(all.baseline_calls), "the Xlib twinkle baseline", calls, calls_goal);
  add_at_most(summary, "CPU while a category menu waits", all.category_cpu, nothing_goal);
  add_at_most(summary, "CPU while the closing screen stays", all.closing_cpu, nothing_goal);
  add_at_most(summary, "CPU while the main menu waits with `--pause-unit-ms 0`", all.unpaused_cpu,
              unpaused_goal);
  // The highest peak of all the runs, reported without a goal.
  summary.add({"peak memory in the window (the main menu, category 1, the closing screen)",
               kib(spread_of(all.peak_kib).max)});
}

}  // namespace kuimaru::figures
