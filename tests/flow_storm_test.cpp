// A key storm over the whole program flow: many headless runs, each pressing random function
// keys at random steps from a seed of its own. Every run must end in a valid state, its trace
// must agree with the key bindings, and every main menu must look like the first one.
//
// KUIMARU_STORM_RUNS and KUIMARU_STORM_STEPS set the number of runs and the steps each may
// take; KUIMARU_STORM_FIRST_SEED the seed of the first run (the others follow it), so that
// KUIMARU_STORM_FIRST_SEED=<seed> KUIMARU_STORM_RUNS=1 replays one run.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "category/entry_actions.hpp"
#include "console/composition.hpp"
#include "console/operation_text.hpp"
#include "flow/flow_state.hpp"
#include "flow/key_bindings.hpp"
#include "flow/program_flow.hpp"
#include "menu/key_bar.hpp"
#include "tests/menu_screen.hpp"
#include "tests/support/flow_run.hpp"
#include "tests/support/test_support.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace kuimaru {
namespace {

using flow::FlowState;
using flow::KeyRow;
using flow::Next;
using flow::Stage;
using Lines = std::vector<std::string>;
using Screen = std::vector<console::Pixel>;

constexpr std::uint32_t default_runs = 200;
constexpr std::uint32_t default_steps = 3000;
// A storm of at least this many runs reaches every end: the halt, the launch, a failed start
// and a return to the main menu.
constexpr std::uint32_t runs_that_reach_every_end = 50;
// Failing runs reported in full; the others are only counted.
constexpr std::size_t reported_runs = 5;
// Failures reported of one run.
constexpr std::size_t reported_failures = 4;
// Seeds of failing runs listed at the end.
constexpr std::size_t listed_seeds = 40;

// A whole number from the environment, `fallback` where the variable is not set, nothing
// where it is not a whole number.
std::optional<std::uint32_t> environment_number(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  const char* end = text + std::strlen(text);
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// The seed of the run in progress, written out should the process die in it, so that a crash
// can be replayed like any other failure.
char crash_note[64];
int crash_note_length = 0;

void write_crash_note() {
  if (::write(STDERR_FILENO, crash_note, static_cast<std::size_t>(crash_note_length)) < 0) return;
}

void note_seed(std::uint32_t seed) {
  crash_note_length = std::snprintf(crash_note, sizeof crash_note,
                                    "\nkey storm: died in the run with seed %u\n", seed);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers report the fault themselves and then call this on their way out.
void watch_for_crashes() {
  __sanitizer_set_death_callback(write_crash_note);
}
#else
void on_fatal_signal(int signal) {
  write_crash_note();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
void watch_for_crashes() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    std::signal(signal, on_fatal_signal);
}
#endif

// The storm's places to look for the area program: an empty folder, where it is found neither
// as the own folder nor on PATH, and a folder with a fake one that exits at once.
struct Places {
  std::filesystem::path nowhere = testing::fresh_folder("storm-nowhere");
  std::filesystem::path with_program = testing::fresh_folder("storm-program");

  Places() {
    testing::write_executable(with_program / category::started_program, "#!/bin/sh\nexit 0\n");
  }
  ~Places() {
    std::filesystem::remove_all(nowhere);
    std::filesystem::remove_all(with_program);
  }
};

std::string twinkle_first_disc() {
  return console::describe(menu::eye_twinkle_discs().front(), {});
}

struct PixelBox {
  int x1, y1, x2, y2;
  bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where a main menu may differ from the first: the squares the twinkle's discs cover, whose
// phase the last visit left, and the cells of row 23 that the main key bar's 53 blanks do not
// reach (columns 53 to 55), where a category key bar's last caption stays.
std::vector<PixelBox> unmatched_areas() {
  std::vector<PixelBox> areas;
  for (const auto& disc : menu::eye_twinkle_discs()) {
    const int x = static_cast<int>(disc.x), y = static_cast<int>(disc.y);
    const int r = static_cast<int>(disc.r);
    areas.push_back({x - r, y - r, x + r, y + r});
  }
  constexpr int row = 23, first_column = 53, last_column = 55;
  areas.push_back({first_column * console::cell_width, row * console::cell_height,
                   (last_column + 1) * console::cell_width - 1,
                   (row + 1) * console::cell_height - 1});
  return areas;
}

std::string hex(console::Pixel pixel) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(pixel));
  return text;
}

// Empty where the screens agree outside the unmatched areas; otherwise how they differ.
std::string difference(const Screen& expected, const Screen& actual) {
  static const std::vector<PixelBox> unmatched = unmatched_areas();
  int count = 0;
  PixelBox extent{console::picture_width, console::picture_height, -1, -1};
  std::string first;
  for (int y = 0; y < console::picture_height; ++y) {
    for (int x = 0; x < console::picture_width; ++x) {
      const auto i = static_cast<std::size_t>(y * console::picture_width + x);
      if (expected[i] == actual[i]) continue;
      bool masked = false;
      for (const auto& area : unmatched) masked = masked || area.holds(x, y);
      if (masked) continue;
      if (count++ == 0) {
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + hex(actual[i]) +
                " instead of " + hex(expected[i]);
      }
      extent = {std::min(extent.x1, x), std::min(extent.y1, y), std::max(extent.x2, x),
                std::max(extent.y2, y)};
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ within (" + std::to_string(extent.x1) + "," +
         std::to_string(extent.y1) + ")-(" + std::to_string(extent.x2) + "," +
         std::to_string(extent.y2) + "); " + first;
}

// The main menu of a run without presses, as the twinkle's first disc has been drawn.
Screen first_main_menu() {
  testing::FlowRun run;
  const std::string disc = twinkle_first_disc();
  while (run.flow().advance() == Next::Step) {
    const std::string& line = run.flow().perform_described();
    if (run.flow().state().stage == Stage::MainMenuWaiting && line == disc) {
      return console::composite(run.console().picture(), run.console().text());
    }
  }
  return {};
}

// The closing screen's texts, row by row, as it leaves them on a console of its own.
Lines closing_texts() {
  console::Console console;
  testing::render(console, category::closing_screen());
  Lines rows;
  for (int row = 0; row < console::text_rows; ++row) rows.push_back(console.text().row_text(row));
  return rows;
}

// The entry that starts the area program: its category and the launch action.
struct LaunchEntry {
  int category = 0;
  flow::Action action{};
};
LaunchEntry launch_entry() {
  for (int k = 1; k <= 4; ++k) {
    for (const auto& action : flow::category_keys(k)) {
      if (action && action->kind == flow::Action::Kind::Entry &&
          action->entry.kind == flow::EntryAction::Kind::Launch) {
        return {k, *action};
      }
    }
  }
  return {};
}

// The row of the binding table that a state arms as it goes on: the main menu's after its key
// caps, a category's at the end of its transition.
const KeyRow* armed_by(const FlowState& state) {
  if (state.stage == Stage::MainMenuDrawing) return &flow::main_menu_keys();
  if (state.stage == Stage::CategoryTransition) return &flow::category_keys(state.category);
  return nullptr;
}

// The row of the binding table in force in a state; `left` is the category a return leaves.
const KeyRow* in_force(const FlowState& state, int left) {
  static const KeyRow none{};
  switch (state.stage) {
    case Stage::Opening:
    case Stage::MainMenuDrawing:
      return &none;
    case Stage::MainMenuWaiting:
    case Stage::CategoryTransition:
      return &flow::main_menu_keys();
    case Stage::CategoryWaiting:
    case Stage::EntryRunning:
      return &flow::category_keys(state.category);
    case Stage::Returning:
      return &flow::category_keys(left);
    case Stage::Halted:
    case Stage::Launched:
      break;
  }
  return nullptr;
}

std::string listed(const KeyRow& row) {
  std::string text;
  for (int key = 1; key <= flow::function_keys; ++key) {
    const auto& action = row[static_cast<std::size_t>(key - 1)];
    text += (key > 1 ? ", F" : "F") + std::to_string(key) + " " +
            (action ? flow::to_string(*action) : "-");
  }
  return text;
}

FlowState parsed_state(const std::string& line) {
  std::istringstream words(line.substr(std::string("state ").size()));
  std::string name;
  FlowState state;
  words >> name;
  state.stage = flow::stage_named(name).value_or(Stage::Opening);
  if (flow::numbers_of(state.stage) >= 1) words >> state.category;
  if (flow::numbers_of(state.stage) >= 2) words >> state.entry;
  return state;
}

bool is_event(const std::string& line) {
  return line.starts_with("state ") || line.starts_with("press ") ||
         line.starts_with("run failed: ");
}

struct Press {
  int key;
  bool at_wait;  // made while the flow waited for a key, when no activity runs
};

// A `key on` or `key off` line: the slot it changes, or why it is not what the state arms.
std::optional<std::string> binding_fault(const std::string& line, const FlowState& state,
                                         KeyRow& armed) {
  const bool on = line.starts_with("key on F"), off = line.starts_with("key off F");
  if (!on && !off) return std::nullopt;
  const int key = line[off ? 9 : 8] - '0';
  auto& slot = armed[static_cast<std::size_t>(key - 1)];
  if (off) {
    slot.reset();
    return std::nullopt;
  }
  const KeyRow* row = armed_by(state);
  slot = row ? (*row)[static_cast<std::size_t>(key - 1)] : std::nullopt;
  if (slot && line == "key on F" + std::to_string(key) + " " + flow::to_string(*slot)) {
    return std::nullopt;
  }
  return "not what " + flow::to_string(state) + " arms";
}

struct Replayed {
  std::vector<std::string> faults;
  KeyRow armed{};  // at the end of the trace
};

// Replays a trace against the binding table and the key dispatch: every key armed as the
// table says, every press matched with one made and decided as the dispatch decides it in
// the state, with the keys armed and the action running, and a press taken followed by the
// state its action begins before any step.
class TraceReplay {
 public:
  explicit TraceReplay(const std::vector<Press>& presses) : presses_(presses) {}

  // False where the replay cannot go on.
  bool line(std::size_t n, const std::string& text) {
    number_ = n;
    text_ = &text;
    if (text.starts_with("state ")) return state_entered(parsed_state(text));
    if (text.starts_with("press F")) return press(text[7] - '0', text.ends_with(" taken"));
    if (text.starts_with("run failed: ")) return true;
    if (awaited_) fault("a step before the state of the press taken");
    awaited_.reset();
    if (auto wrong = binding_fault(text, state_, out_.armed)) fault(*wrong);
    return true;
  }

  Replayed end() {
    if (awaited_) out_.faults.push_back("the trace ends after a press taken");
    return std::move(out_);
  }

 private:
  void fault(const std::string& what) {
    out_.faults.push_back("trace line " + std::to_string(number_ + 1) + " \"" + *text_ +
                          "\": " + what);
  }

  bool state_entered(const FlowState& state) {
    state_ = state;
    if (awaited_ && state_ != *awaited_) {
      fault("the press before begins " + flow::to_string(*awaited_));
    }
    awaited_.reset();
    return true;
  }

  bool press(int key, bool taken) {
    if (next_press_ == presses_.size() || presses_[next_press_].key != key) {
      fault("not the press made next");
      return false;
    }
    if (presses_[next_press_++].at_wait) running_.reset();
    // Presses are looked at only where the keys are not held, so the trace shows none made
    // while they are.
    const flow::Dispatch expected = flow::dispatch(state_, out_.armed, {running_, false}, key);
    if (expected.fate == flow::PressFate::Waits) {
      fault("looked at in " + flow::to_string(state_) + ", where presses wait");
      return false;
    }
    const bool takes = expected.fate == flow::PressFate::Taken;
    if (taken && !takes) {
      const auto& action = out_.armed[static_cast<std::size_t>(key - 1)];
      fault(action ? "taken while its action " + flow::to_string(*action) + " runs"
                   : std::string("taken while the key is disarmed"));
      return false;
    }
    if (!taken && takes) {
      fault("dropped while bound to " + flow::to_string(*expected.begins) + " in " +
            flow::to_string(state_));
    }
    if (taken) {
      awaited_ = expected.enters;
      running_ = expected.begins;
    }
    return true;
  }

  const std::vector<Press>& presses_;
  Replayed out_;
  FlowState state_;
  std::optional<flow::Action> running_;
  std::optional<FlowState> awaited_;  // the state a taken press begins
  std::size_t next_press_ = 0;
  std::size_t number_ = 0;
  const std::string* text_ = nullptr;
};

Replayed replay_trace(const Lines& lines, const std::vector<Press>& presses) {
  TraceReplay replay(presses);
  for (std::size_t n = 0; n < lines.size() && replay.line(n, lines[n]); ++n) {
  }
  return replay.end();
}

enum class End { Halted, Launched, Bound, Thrown };

struct Outcome {
  End end = End::Bound;
  std::uint64_t steps = 0;
  int failed_starts = 0;
  int menus_compared_after_a_return = 0;
  std::vector<std::string> failures;
  std::string script;  // the presses between steps, as a script for `kuimaru --headless`
};

// One run of the storm: drives the flow with random presses up to its end or the step bound,
// then checks the end, the main menus on the way and the trace.
class StormRun {
 public:
  StormRun(std::uint32_t seed, const Places& places, const Screen& first_menu)
      : random_(seed),
        can_launch_(std::bernoulli_distribution(0.25)(random_)),
        run_({console::default_pause_unit_ms, can_launch_ ? places.with_program : places.nowhere,
              places.nowhere.string()}),
        first_menu_(first_menu) {
    run_.flow().on_state_entered([this](const FlowState& state) {
      if (state.category != 0) category_ = state.category;
      if (state.stage == Stage::MainMenuDrawing) {
        ++arrivals_;
        compared_ = false;
      }
    });
  }

  Outcome go(std::uint32_t step_bound) {
    try {
      const auto end = drive(step_bound);
      check_end(end ? *end : settle());
    } catch (const std::exception& error) {
      outcome_.end = End::Thrown;
      ++performed_since_press_;  // the step that threw, for the replay
      fail(std::string("exception: ") + error.what());
    }
    try {
      check_trace();
    } catch (const std::exception& error) {
      fail(std::string("exception in the trace check: ") + error.what());
    }
    if (performed_since_press_ > 0) {
      outcome_.script += "steps " + std::to_string(performed_since_press_) + "\n";
    }
    return std::move(outcome_);
  }

 private:
  flow::ProgramFlow& flow() { return run_.flow(); }

  int any_key() { return std::uniform_int_distribution(1, flow::function_keys)(random_); }
  // Mostly short gaps between presses, sometimes long stretches without any.
  int gap() {
    return std::bernoulli_distribution(0.8)(random_)
               ? std::uniform_int_distribution(1, 40)(random_)
               : std::uniform_int_distribution(41, 800)(random_);
  }
  // Mostly one press, sometimes several before the same step.
  int burst() {
    return std::bernoulli_distribution(0.7)(random_) ? 1
                                                     : std::uniform_int_distribution(2, 4)(random_);
  }

  void fail(std::string what) {
    if (outcome_.failures.size() < reported_failures) outcome_.failures.push_back(std::move(what));
  }

  void press(int key, bool at_wait) {
    if (performed_since_press_ > 0) {
      outcome_.script += "steps " + std::to_string(performed_since_press_) + "\n";
      performed_since_press_ = 0;
    }
    outcome_.script += "press F" + std::to_string(key) + "\n";
    run_.console().press(key);
    presses_.push_back({key, at_wait});
  }

  // The end reached, or nothing at the bound. At a wait for a key a press comes at once:
  // headless nothing else could.
  std::optional<Next> drive(std::uint32_t step_bound) {
    int until_burst = gap();
    Next next = Next::Step;
    for (std::uint32_t step = 0; step < step_bound; ++step, ++outcome_.steps) {
      if (next == Next::KeyWait) {
        press(any_key(), true);
      } else if (--until_burst == 0) {
        for (int n = burst(); n > 0; --n) press(any_key(), false);
        until_burst = gap();
      }
      next = flow().advance();
      if (next == Next::Step) {
        performed(flow().perform_described());
      } else if (next != Next::KeyWait) {
        return next;
      }
    }
    return std::nullopt;
  }

  // At the bound: finishes an arming or disarming in progress, so that the keys armed belong
  // to one state. Presses already made are still taken as they come.
  Next settle() {
    for (;;) {
      const Next next = flow().advance();
      if (next != Next::Step || !last_line_.starts_with("key ")) return next;
      performed(flow().perform_described());
    }
  }

  void performed(const std::string& line) {
    last_line_ = line;
    ++performed_since_press_;
    static const std::string disc = twinkle_first_disc();
    if (compared_ || line != disc || flow().state().stage != Stage::MainMenuWaiting) return;
    compared_ = true;
    if (arrivals_ > 1) ++outcome_.menus_compared_after_a_return;
    const auto screen = console::composite(run_.console().picture(), run_.console().text());
    if (const auto differs = difference(first_menu_, screen); !differs.empty()) {
      fail("main menu arrival " + std::to_string(arrivals_) + ", at its twinkle's first disc (" +
           std::to_string(run_.lines().size()) + " trace lines): " + differs);
    }
  }

  void check_end(Next next) {
    const FlowState& state = flow().state();
    switch (next) {
      case Next::Halted: {
        outcome_.end = End::Halted;
        if (!run_.console().state().halted) fail("halted, but the console is not");
        static const Lines expected = closing_texts();
        for (int row = 0; row < console::text_rows; ++row) {
          const std::string shown = run_.console().text().row_text(row);
          if (shown != expected[static_cast<std::size_t>(row)]) {
            fail("halted with text row " + std::to_string(row) + " \"" + shown +
                 "\" instead of \"" + expected[static_cast<std::size_t>(row)] + "\"");
          }
        }
        return;
      }
      case Next::Launched:
        outcome_.end = End::Launched;
        if (!can_launch_) fail("launched, although no area program can be found");
        check_launch();
        return;
      case Next::Closed:
        fail("the headless window closed");
        return;
      case Next::Step:
      case Next::KeyWait:
        break;
    }
    outcome_.end = End::Bound;
    const KeyRow* expected = in_force(state, category_);
    if (!expected) {
      fail("at the bound in " + flow::to_string(state) + ", which is an end");
    } else if (flow().bindings().slots() != *expected) {
      fail("at the bound in " + flow::to_string(state) + ": armed " +
           listed(flow().bindings().slots()) + " instead of " + listed(*expected));
    }
  }

  // The launch comes after the whole flash of the area entry's row and ends the trace.
  void check_launch() {
    static const LaunchEntry entry = launch_entry();
    const Lines lines = run_.lines();
    const std::string running =
        "state " +
        flow::to_string(FlowState{Stage::EntryRunning, entry.category, entry.action.entry.entry});
    const auto from = std::find(lines.rbegin(), lines.rend(), running);
    if (from == lines.rend()) return fail("launched without \"" + running + "\"");
    Lines steps;
    for (auto line = from.base(); line != lines.end(); ++line) {
      if (!is_event(*line)) steps.push_back(*line);
    }
    Lines expected =
        testing::described(category::row_flash(entry.category, entry.action.entry.entry));
    expected.push_back(console::describe(console::StartProgram{category::started_program}, {}));
    if (steps != expected) {
      fail("launched after " + std::to_string(steps.size()) + " steps since \"" + running +
           "\" instead of the flash's " + std::to_string(expected.size() - 1) + " and the start");
    }
    if (lines.back() != "state Launched") fail("the trace ends in \"" + lines.back() + "\"");
  }

  void check_trace() {
    const Lines lines = run_.lines();
    outcome_.failed_starts =
        static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
          return line.starts_with("run failed: ");
        }));
    const Replayed replayed = replay_trace(lines, presses_);
    for (const auto& fault : replayed.faults) fail(fault);
    if (replayed.armed != flow().bindings().slots()) {
      fail("the trace arms " + listed(replayed.armed) + ", the flow " +
           listed(flow().bindings().slots()));
    }
  }

  std::mt19937 random_;
  bool can_launch_;
  testing::FlowRun run_;
  const Screen& first_menu_;
  std::vector<Press> presses_;
  std::uint64_t performed_since_press_ = 0;
  std::string last_line_;
  int category_ = 0;  // of the last state that had one: the category a return leaves
  int arrivals_ = 0;  // at the main menu
  bool compared_ = false;
  Outcome outcome_;
};

// Launched runs leave their fake area program behind; it exits at once.
void reap_area_programs(int options) {
  while (::waitpid(-1, nullptr, options) > 0) {
  }
}

// What a storm came to, over all its runs.
struct Tally {
  std::uint64_t steps = 0;
  int halted = 0, launched = 0, bound = 0, threw = 0, failed_starts = 0, compared = 0;
  std::vector<std::uint32_t> failing_seeds;

  void add(std::uint32_t seed, const Outcome& outcome) {
    steps += outcome.steps;
    halted += outcome.end == End::Halted;
    launched += outcome.end == End::Launched;
    bound += outcome.end == End::Bound;
    threw += outcome.end == End::Thrown;
    failed_starts += outcome.failed_starts;
    compared += outcome.menus_compared_after_a_return;
    if (!outcome.failures.empty()) failing_seeds.push_back(seed);
  }
  std::string seeds() const {
    std::string text;
    for (std::size_t n = 0; n < failing_seeds.size() && n < listed_seeds; ++n) {
      text += (n > 0 ? ", " : "") + std::to_string(failing_seeds[n]);
    }
    return failing_seeds.size() > listed_seeds ? text + ", ..." : text;
  }
};

TEST(KeyStorm, RandomPressesEndValidlyFollowTheBindingsAndKeepTheMainMenu) {
  const auto runs = environment_number("KUIMARU_STORM_RUNS", default_runs);
  const auto step_bound = environment_number("KUIMARU_STORM_STEPS", default_steps);
  const auto first_seed = environment_number("KUIMARU_STORM_FIRST_SEED", 1);
  ASSERT_TRUE(runs && step_bound && first_seed) << "KUIMARU_STORM_* take whole numbers";
  const Places places;
  const Screen first_menu = first_main_menu();
  ASSERT_FALSE(first_menu.empty()) << "a run without presses never reaches the twinkle";

  watch_for_crashes();
  Tally tally;
  for (std::uint32_t n = 0; n < *runs; ++n) {
    const std::uint32_t seed = *first_seed + n;
    note_seed(seed);
    const Outcome outcome = StormRun(seed, places, first_menu).go(*step_bound);
    reap_area_programs(WNOHANG);
    tally.add(seed, outcome);
    if (outcome.failures.empty() || tally.failing_seeds.size() > reported_runs) continue;
    std::string failures;
    for (const auto& failure : outcome.failures) failures += "\n  " + failure;
    ADD_FAILURE() << "seed " << seed << ":" << failures << "\nits presses, as a script:\n"
                  << outcome.script;
  }
  crash_note_length = 0;
  reap_area_programs(0);

  EXPECT_TRUE(tally.failing_seeds.empty())
      << tally.failing_seeds.size() << " of " << *runs << " runs failed, seeds " << tally.seeds();
  std::printf(
      "key storm: %u runs from seed %u, %llu steps: %d halted, %d launched, %d at the bound, "
      "%d threw; %d failed starts, %d main menus compared after a return\n",
      *runs, *first_seed, static_cast<unsigned long long>(tally.steps), tally.halted,
      tally.launched, tally.bound, tally.threw, tally.failed_starts, tally.compared);
  if (*runs >= runs_that_reach_every_end) {
    EXPECT_GT(tally.halted, 0);
    EXPECT_GT(tally.launched, 0);
    EXPECT_GT(tally.failed_starts, 0);
    EXPECT_GT(tally.compared, 0);
  }
}

// The trace check finds each kind of inconsistency, and nothing in a consistent trace.
TEST(KeyStormTraceCheck, FindsEveryKindOfInconsistency) {
  const Lines armed_main_menu{"state MainMenuDrawing", "key on F1 category 1",
                              "key on F2 category 2",  "key on F3 category 3",
                              "key on F4 category 4",  "state MainMenuWaiting"};
  const auto after_menu = [&](Lines more) {
    Lines lines = armed_main_menu;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  struct Case {
    const char* what;
    Lines lines;
    std::vector<Press> presses;
    std::string fault;  // the start of the first fault found; empty: none
  };
  const Case cases[] = {
      {"consistent",
       after_menu({"press F5 dropped", "press F2 taken", "state CategoryTransition 2",
                   "press F2 dropped", "box 1 1 2 2 15"}),
       {{5, false}, {2, false}, {2, false}},
       ""},
      {"taken while disarmed",
       {"state Opening", "press F1 taken", "state CategoryTransition 1"},
       {{1, false}},
       "trace line 2 \"press F1 taken\": taken while the key is disarmed"},
      {"another state than the action's",
       after_menu({"press F2 taken", "state CategoryTransition 3"}),
       {{2, false}},
       "trace line 8 \"state CategoryTransition 3\": the press before begins CategoryTransition "
       "2"},
      {"a step before the state",
       after_menu({"press F2 taken", "box 1 1 2 2 15"}),
       {{2, false}},
       "trace line 8 \"box 1 1 2 2 15\": a step before the state of the press taken"},
      {"dropped while armed",
       after_menu({"press F3 dropped"}),
       {{3, false}},
       "trace line 7 \"press F3 dropped\": dropped while bound to category 3"},
      {"dropped at a wait",
       after_menu({"press F2 taken", "state CategoryTransition 2", "press F2 dropped"}),
       {{2, false}, {2, true}},
       "trace line 9 \"press F2 dropped\": dropped while bound to category 2"},
      {"armed against the table",
       {"state MainMenuDrawing", "key on F1 return"},
       {},
       "trace line 2 \"key on F1 return\": not what MainMenuDrawing arms"},
      {"taken while its action runs",
       after_menu({"press F2 taken", "state CategoryTransition 2", "press F2 taken"}),
       {{2, false}, {2, false}},
       "trace line 9 \"press F2 taken\": taken while its action category 2 runs"},
      {"looked at after the halt",
       {"state Halted", "press F1 dropped"},
       {{1, false}},
       "trace line 2 \"press F1 dropped\": looked at in Halted, where presses wait"},
      {"a press not made",
       after_menu({"press F4 dropped"}),
       {{1, false}},
       "trace line 7 \"press F4 dropped\": not the press made next"},
  };
  for (const auto& c : cases) {
    const Replayed replayed = replay_trace(c.lines, c.presses);
    if (c.fault.empty()) {
      EXPECT_TRUE(replayed.faults.empty()) << c.what << ": " << replayed.faults.front();
    } else {
      ASSERT_FALSE(replayed.faults.empty()) << c.what;
      EXPECT_TRUE(replayed.faults.front().starts_with(c.fault))
          << c.what << ": " << replayed.faults.front();
    }
  }
}

// Only the twinkle's squares and row 23's columns 53 to 55 may differ from the first menu.
TEST(KeyStormMenuComparison, MasksTheEyeHighlightsAndTheKeyBarLeftoverOnly) {
  struct Case {
    int x, y;
    bool reported;
  };
  // clang-format off
  const Case cases[] = {
      {572, 331, false}, {576, 335, false}, {571, 333, true}, {574, 336, true},
      {553, 328, false}, {557, 332, false}, {558, 330, true},
      {424, 414, false}, {447, 431, false}, {423, 414, true}, {448, 431, true}, {430, 413, true},
      {0, 0, true},
  };
  // clang-format on
  const Screen first(static_cast<std::size_t>(console::picture_width) * console::picture_height,
                     console::pack(console::white));
  for (const auto& c : cases) {
    Screen changed = first;
    changed[static_cast<std::size_t>(c.y * console::picture_width + c.x)] = 0;
    EXPECT_EQ(!difference(first, changed).empty(), c.reported) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace kuimaru
