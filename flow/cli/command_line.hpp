#pragma once

// The program's options: for tests, screenshots and curious users. Without any, the program
// opens its window and runs the menu.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/window.hpp"

namespace kuimaru::flow {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  bool headless = false;
  std::optional<std::string> script;  // "-": standard input
  std::optional<std::string> trace;   // "-": standard output
  bool trace_time = false;
  double pause_unit_ms = console::default_pause_unit_ms;
  std::optional<int> scale;
  bool fullscreen = false;
  std::optional<console::FullscreenFit> fullscreen_fit;
  std::optional<std::string> area_program;  // the coordinate area's program, instead of the search
  std::optional<std::string> record;        // headless: a folder for a frame at every pause
  bool help = false;
  bool version = false;
};

// Throws UsageError naming the bad option.
Options parse_command_line(const std::vector<std::string>& arguments);

// The line that says which window options a headless run leaves unused; empty when none is.
std::string unused_window_options(const Options& options);

// The help, in the message language.
std::string help_text();

// Every name an option is given by, "--help" and "-h" alike, in the order of the options.
std::vector<std::string> option_names();

}  // namespace kuimaru::flow
