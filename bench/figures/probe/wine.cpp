// The Windows edition under wine, on the X server that DISPLAY names and in the wine prefix
// that WINEPREFIX names, whose server and desktop process already run: its starts beside a
// static C program that only returns 0, and its first picture beside a minimal Win32 window.
// Both hold wine's own start of a process, the same for kuimaru.exe and its baseline.

#include <fstream>
#include <iostream>

#include "bench/figures/probe/figures.hpp"
#include "bench/figures/probe/first_seen.hpp"
#include "bench/figures/probe/programs.hpp"
#include "bench/figures/probe/watched.hpp"

namespace kuimaru::figures {
namespace {

constexpr double wine_start_goal = 1.3;    // --version and the tour / a program that returns 0
constexpr double wine_picture_goal = 1.0;  // kuimaru.exe / the minimal Win32 window
constexpr auto idle_time = std::chrono::seconds(10);

// A file as a Windows program under wine names it: on drive Z:, the whole Unix tree.
std::string windows_name(const Path& file) {
  return "Z:" + std::filesystem::absolute(file).string();
}

// The main menu's wait, once the trace file shows it.
void await_main_menu(Watched& program, const Path& trace) {
  if (!program.pump(Clock::now() + patience, [&] {
        return read_file(trace).find("state MainMenuWaiting") != std::string::npos;
      }))
    throw Failure("kuimaru.exe did not reach its main menu in time");
}

}  // namespace

void wine_starts(int rounds, const Path& kuimaru_exe, const Path& return0_exe,
                 const Path& window_libraries_exe, const Path& folder, const Summary& summary) {
  const Path script = folder / "tour.script";
  std::ofstream(script) << tour_script();
  std::map<std::string, Runs> runs =
      run_in_turn(rounds,
                  {{"return0", {"wine", return0_exe.string()}},
                   {"libraries", {"wine", window_libraries_exe.string()}},
                   {"version", {"wine", kuimaru_exe.string(), "--version"}},
                   {"tour",
                    {"wine", kuimaru_exe.string(), "--headless", "--pause-unit-ms", "0", "--script",
                     windows_name(script)}}},
                  folder / "wine-starts.log");
  SpreadTable table("rounds, each program once in turn");
  const Spread baseline = table.add("`wine return0.exe`, a static C program that returns 0",
                                    runs["return0"].wall_ms, ms);
  const Spread libraries =
      table.add("`wine win32_window_libraries.exe`, the same linked with user32 and gdi32",
                runs["libraries"].wall_ms, ms);
  const Spread version = table.add("`wine kuimaru.exe --version`", runs["version"].wall_ms, ms);
  const Spread tour =
      table.add("**`wine kuimaru.exe`, the headless tour**", runs["tour"].wall_ms, ms);
  table.print();
  summary.add_ratio("Windows: `kuimaru.exe --version` under wine", version, baseline,
                    "a static C program that returns 0", ms, wine_start_goal);
  summary.add_ratio("Windows: the headless tour under wine", tour, baseline,
                    "a static C program that returns 0", ms, wine_start_goal);
  summary.add_ratio("Windows: what loading user32 and gdi32 costs that program", libraries,
                    baseline, "the same without them", ms, std::nullopt);
}

namespace {

// The main menu's CPU over idle_time, and the peak memory so far.
std::pair<double, double> idle_and_peak(Watched& program, const Path& trace) {
  await_main_menu(program, trace);
  program.pump_for(std::chrono::seconds(1));
  const pid_t pid = program.program().pid();
  const CpuUse before = cpu_use(pid);
  program.pump_for(idle_time);
  const CpuUse after = cpu_use(pid);
  const double cpu =
      100 * (after.schedstat_s - before.schedstat_s) / (ms_between(before.at, after.at) / 1000);
  return {cpu, double(status_field("/proc/" + std::to_string(pid) + "/status", "VmHWM"))};
}

}  // namespace

void wine_first_picture(int rounds, const Path& kuimaru_exe, const Path& welcome,
                        const Path& win32_window_exe, const Path& folder, const Summary& summary) {
  const console::Image baseline_picture = uniform_picture(baseline_colour);
  const console::Image welcome_picture = console::read_png(welcome);
  const Path trace = folder / "wine.trace";
  XServer x;
  Sightings baseline, program;
  std::pair<double, double> cpu_and_peak;
  for (int round = -1; round < rounds; ++round) {
    Watched baseline_window(x, {"wine", win32_window_exe.string()});
    const Seen baseline_seen = first_seen(x, baseline_window, baseline_picture);
    baseline_window.stop();
    Watched watched(x,
                    {"wine", kuimaru_exe.string(), "--scale", "1", "--trace", windows_name(trace)});
    const Seen seen = first_seen(x, watched, welcome_picture);
    if (round == rounds - 1) cpu_and_peak = idle_and_peak(watched, trace);
    watched.stop();
    if (round < 0) continue;
    baseline.add(baseline_seen);
    program.add(seen);
  }
  SpreadTable table("rounds, each program once in turn");
  const Spread baseline_time = baseline.add_rows(table, "minimal Win32 window", "its picture");
  const Spread time = program.add_rows(table, "kuimaru.exe", "the welcome captions", true);
  table.print();
  std::cout << "While the main menu waits, " << idle_time.count() << " s: kuimaru.exe "
            << fixed(cpu_and_peak.first, 3) << " % of one core; peak memory (VmHWM, wine's own "
            << "libraries included) " << kib(cpu_and_peak.second) << ".\n\n";
  summary.add_ratio("Windows: first picture under wine, seen from outside", time, baseline_time,
                    "a minimal Win32 window", ms, wine_picture_goal);
  summary.add({"Windows: peak memory under wine", kib(cpu_and_peak.second)});
}

}  // namespace kuimaru::figures
