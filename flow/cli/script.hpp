#pragma once

// Scripts drive a run: run until a state, perform steps, run until a step, press a function
// key, write a screenshot. One command a line; a '#' that begins a word, outside quotes,
// starts a comment.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "flow/flow_state.hpp"
#include "flow/program_flow.hpp"

namespace kuimaru::flow {

// A bad script line, or a command that cannot be carried out; the message names the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A script file that cannot be read at all; the message names the file and the cause.
class ScriptFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a command stands in its script, for messages.
struct ScriptLine {
  int number = 0;    // from 1
  std::string text;  // the command as written
};

// Runs until the flow enters a state.
struct UntilCommand {
  ScriptLine line;
  FlowState target;  // a category or entry of 0 stands for any
  // Whether the flow entering `state` ends the wait.
  bool reached_by(const FlowState& state) const;
};
struct StepsCommand {
  ScriptLine line;
  std::uint64_t count = 0;
};
// Runs until a step whose trace line is exactly `step_line`.
struct AfterCommand {
  ScriptLine line;
  std::string step_line;
};
struct PressCommand {
  ScriptLine line;
  int key = 0;
};
struct ShotCommand {
  ScriptLine line;
  std::filesystem::path file;
};

using ScriptCommand =
    std::variant<UntilCommand, StepsCommand, AfterCommand, PressCommand, ShotCommand>;

const ScriptLine& line_of(const ScriptCommand& command);

// A line longer than this is refused: a script is text, and a file without line ends (a
// device, a binary) must not grow memory without bound.
inline constexpr std::size_t script_line_limit = 4096;
// So is a script larger than this: it is read whole before it runs, so that a bad line is
// found before anything has started, and an input that never ends (`yes | kuimaru --script -`)
// must not grow memory without bound either.
inline constexpr std::size_t script_size_limit = 1024 * 1024;

// Throws ScriptError naming the first bad line. A UTF-8 byte order mark at the start is skipped.
std::vector<ScriptCommand> parse_script(std::istream& in);

// Reads the script named on the command line, "-" standard input. Throws ScriptFileError when
// it cannot be read, ScriptError for a bad line.
std::vector<ScriptCommand> read_script(std::string_view name);

// Every command that performs steps (`until`, `after`, `steps`) gives up after this many.
inline constexpr std::uint64_t wait_step_limit = 1'000'000;

enum class ScriptEnd {
  UsedUp,    // every command was carried out
  Launched,  // the program started another in its place
  Closed,    // the user closed the window
};

// Carries the commands out in order. Throws ScriptError naming the command's line when one
// cannot be carried out (the program ended, waits for a key that cannot come, or did not get
// there within `step_limit` steps).
ScriptEnd run_script(const std::vector<ScriptCommand>& commands, ProgramFlow& flow,
                     console::Console& console, std::uint64_t step_limit = wait_step_limit);

}  // namespace kuimaru::flow
