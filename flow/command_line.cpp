/*
 * Turns the command line's words into an Options value and holds the text that --help prints. One
 * pass over the words fills the options; an unknown word, a missing value, or a malformed or
 * out-of-range number ends it with a UsageError. File and folder names are only stored here, and
 * the caller opens or creates what they name.
 */
#include "flow/command_line.hpp"

#include <charconv>
#include <cmath>

namespace kuimaru::flow {

// Kept by hand beside the parser: a change to an option or default elsewhere does not change this
// text.
const char* const usage_text =
    "usage: kuimaru [options]\n"
    "Opens the window and runs the menu. F1 to F5 work it.\n"
    "\n"
    "  --headless            no window; a virtual clock: pauses take no real time\n"
    "  --script FILE         drive the run with a script ('-' reads standard input)\n"
    "  --trace FILE          write the trace to FILE ('-' standard output)\n"
    "  --trace-time          prefix every trace line with \"[<ms>] \": milliseconds since start\n"
    "  --pause-unit-ms N     length of one pause unit (default 10; 0: pauses take no time)\n"
    "  --scale N             window scale factor (default: the largest that fits the display)\n"
    "  --record DIR          headless: write the screen to DIR at every pause, as\n"
    "                        <frame>-<virtual ms>.png\n"
    "  --help, --version\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  until <State> [<k> [<entry>]]   run until the flow enters that state\n"
    "  steps <n>                       perform n more steps\n"
    "  after \"<trace line>\"            run until a step with exactly that trace line\n"
    "  press F<n>                      a press of F<n> arrives now\n"
    "  shot <file.png>                 write the 640 x 432 screen as PNG\n"
    "\n"
    "KAZEMIRO.exe is looked for next to kuimaru, then in the absolute folders of PATH (never in\n"
    "the current folder), and starts in the folder where it was found. On Linux a Windows\n"
    "KAZEMIRO.exe starts through wine, looked for in PATH the same way.\n";

namespace {

// Takes the whole text or throws. from_chars skips no leading blanks and accepts no plus sign, so
// " 5" and "+5" fail, while "12x" leaves end at the x. A number too large for the type fails
// through error, with the same message.
template <typename Number>
Number parse_number(const std::string& option, const std::string& text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw UsageError("option " + option + ": \"" + text + "\" is not a number");
  }
  return value;
}

}  // namespace

Options parse_command_line(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Moves i onto the value, so the loop does not read it as an option. The word is taken
    // whatever it looks like: "--trace --headless" names the trace "--headless" and leaves the
    // window on.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError("option " + option + " needs a value");
      return arguments[++i];
    };
    if (option == "--headless") {
      options.headless = true;
    } else if (option == "--script") {
      options.script = value();
    } else if (option == "--trace") {
      options.trace = value();
    } else if (option == "--trace-time") {
      options.trace_time = true;
    } else if (option == "--pause-unit-ms") {
      options.pause_unit_ms = parse_number<double>(option, value());
      // from_chars reads "inf" and "nan" too; both comparisons are false for a NaN, so isfinite
      // has to refuse it.
      if (!std::isfinite(options.pause_unit_ms) || options.pause_unit_ms < 0 ||
          options.pause_unit_ms > 60'000) {
        throw UsageError("option --pause-unit-ms: the unit must be 0 to 60000 milliseconds");
      }
    } else if (option == "--scale") {
      const int scale = parse_number<int>(option, value());
      if (scale < 1 || scale > 16) throw UsageError("option --scale: the factor must be 1 to 16");
      options.scale = scale;
    } else if (option == "--record") {
      options.record = value();
    } else if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else {
      throw UsageError("unknown option \"" + option + "\"");
    }
  }
  // Checked after the loop, so the two options may come in either order.
  if (options.record && !options.headless) throw UsageError("option --record needs --headless");
  return options;
}

}  // namespace kuimaru::flow
