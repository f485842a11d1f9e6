#pragma once

// A program in the window, its standard output on a pipe that the probe reads as it comes:
// kuimaru's trace (`--trace -`), or a baseline's "shown". The probe handles the X server's
// events while it waits, each stamped with the time it arrives.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/figures/probe/programs.hpp"
#include "bench/figures/probe/x_server.hpp"

namespace kuimaru::figures {

inline constexpr auto patience = std::chrono::seconds(30);

struct TraceLine {
  std::string text;                // without the "[<ms>] " of --trace-time
  std::optional<long> program_ms;  // kuimaru's own clock, with --trace-time
  Clock::time_point at;            // when this process read it
};

// Whether a trace line is a step, not an event.
bool is_step(const std::string& line);

class Watched {
 public:
  Watched(XServer& x, const std::vector<std::string>& command);
  // kuimaru with `--trace -` and `options`.
  Watched(XServer& x, const std::filesystem::path& kuimaru, std::vector<std::string> options);

  Launched& program() { return program_; }
  const std::vector<TraceLine>& lines() const { return lines_; }

  // Reads trace lines and handles X events until `until`, or until `done` holds. Returns
  // whether it does.
  bool pump(Clock::time_point until, const std::function<bool()>& done = nullptr);
  void pump_for(Clock::duration duration) { pump(Clock::now() + duration); }

  // Reads on, from the line after the last one awaited, until a line that `wanted` accepts,
  // and returns it.
  TraceLine await(const std::string& what, const std::function<bool(const std::string&)>& wanted);
  TraceLine await_line(const std::string& text);

  // The main menu's twinkle has begun: its first pause after the menu's texts.
  void await_main_menu_wait();
  // Category k's menu waits for a key: its prompt is printed.
  void await_category_wait(int k);

  // The window, once it is mapped, and when that was.
  std::pair<Window, Clock::time_point> window();

  // Ends the program with SIGTERM, which it must take as a request to end cleanly.
  Ended end();
  // Ends it with SIGTERM however it takes it: wine's programs end by the signal.
  Ended stop();

 private:
  void read_trace();
  std::string where() const;

  XServer& x_;
  std::string name_;
  Pipe trace_;  // the program's standard output
  Launched program_;
  std::vector<TraceLine> lines_;
  std::size_t awaited_ = 0;  // the lines before it have been looked at by await()
  std::string partial_;
  bool trace_ended_ = false;
};

}  // namespace kuimaru::figures
