#pragma once

// Scripts drive a run: run until a state, perform steps, run until a step, press a function
// key, write a screenshot. One command a line; '#' starts a comment.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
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

struct ScriptCommand {
  enum class Kind { Until, Steps, After, Press, Shot };
  Kind kind;
  int line = 0;                // in the script, from 1
  std::string text;            // the command as written, for messages
  FlowState target;            // Until
  std::uint64_t count = 0;     // Steps
  std::string step_line;       // After: the trace line of the step
  int key = 0;                 // Press
  std::filesystem::path file;  // Shot
};

// Throws ScriptError naming the first bad line.
std::vector<ScriptCommand> parse_script(std::istream& in);

// An `until` gives up after this many steps without reaching its state.
inline constexpr std::uint64_t until_step_limit = 1'000'000;

enum class ScriptEnd {
  UsedUp,    // every command was carried out
  Launched,  // the program started another in its place
  Closed,    // the user closed the window
};

// Carries the commands out in order. Throws ScriptError naming the command's line when one
// cannot be carried out (the program ended or waits for a key that cannot come).
ScriptEnd run_script(const std::vector<ScriptCommand>& commands, ProgramFlow& flow,
                     console::Console& console);

}  // namespace kuimaru::flow
