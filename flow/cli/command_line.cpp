#include "flow/cli/command_line.hpp"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <type_traits>

namespace kuimaru::flow {

const char* const usage_text =
    "Usage: kuimaru [OPTION]...\n"
    "\n"
    "Opens a window with the start-up menu of a surveying-calculation package's\n"
    "hands-on edition: the mascot walks in, the main menu offers four categories of\n"
    "calculations, and their entries end on a closing screen or start KAZEMIRO.exe.\n"
    "\n"
    "Options:\n"
    "  --headless            no window; a virtual clock: pauses take no real time\n"
    "  --script FILE         drive the run with a script ('-' reads standard input)\n"
    "  --trace FILE          write the trace to FILE ('-' standard output)\n"
    "  --trace-time          prefix every trace line with \"[<ms>] \", the\n"
    "                        milliseconds since the start\n"
    "  --pause-unit-ms N     length of one pause unit, 0 to 60000 (default 10;\n"
    "                        0: pauses take no time)\n"
    "  --scale N             window scale factor, 1 to 16 (default: the largest\n"
    "                        that fits the display)\n"
    "  --fullscreen          start fullscreen, as KUIMARU_FULLSCREEN=1 in the\n"
    "                        environment does (Alt+Enter or F11 switches)\n"
    "  --record DIR          headless: write the screen to DIR at every pause, as\n"
    "                        <frame>-<virtual ms>.png\n"
    "  -h, --help            this text\n"
    "  -V, --version         the version and the licences\n"
    "An option's value may also follow it as --option=value.\n"
    "\n"
    "Keys, F1 to F5 only (close the window or press Alt+F4 to quit):\n"
    "  main menu             F1 traverse, F2 intersection, F3 inverse,\n"
    "                        F4 miscellaneous\n"
    "  traverse              F4 radial traverse, then the closing screen\n"
    "  intersection          F4 three-point perpendicular, then the closing screen\n"
    "  miscellaneous         F1 coordinate area: starts KAZEMIRO.exe\n"
    "  in a category        F5, and every other entry's key: back to the main menu\n"
    "  a key cap shown       a left click or a touch on it presses its key\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  until <State> [<k> [<entry>]]   run until the flow enters that state\n"
    "  steps <n>                       perform n more steps\n"
    "  after \"<trace line>\"            run until a step with exactly that trace line\n"
    "  press F<n>                      a press of F<n> arrives now\n"
    "  shot <file.png>                 write the 640 x 432 screen as PNG\n"
    "The states are Opening, MainMenuDrawing, MainMenuWaiting,\n"
    "CategoryTransition <k>, CategoryWaiting <k>, EntryRunning <k> <entry>,\n"
    "Returning, Halted and Launched; <k> is the category, 1 to 4 in the order\n"
    "above, <entry> the entry's row in it, from 1.\n"
    "\n"
    "KAZEMIRO.exe:\n"
    "  It is looked for next to kuimaru, then in the absolute folders of PATH,\n"
    "  never in the current folder, and starts in the folder where it was found.\n"
    "  On Linux a Windows KAZEMIRO.exe starts through wine, looked for in PATH the\n"
    "  same way. When it cannot start, the menu says so and F1 tries again.\n"
    "\n"
    "Exit status:\n"
    "  0  a normal end: the window closed, KAZEMIRO.exe started, or headless, the\n"
    "     script used up\n"
    "  1  it cannot run: no display, or a trace or standard output that cannot be\n"
    "     written whole\n"
    "  2  a bad option, a script line that fails, or a file named on the command\n"
    "     line that cannot be read or written\n";

namespace {

template <typename Number>
Number parse_number(const std::string& option, const std::string& text, Number low, Number high,
                    const char* unit) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  bool number = error != std::errc::invalid_argument && end == text.data() + text.size();
  if constexpr (std::is_floating_point_v<Number>) number = number && !std::isnan(value);
  if (!number) {
    throw UsageError("option " + option + ": \"" + text + "\" is not a number");
  }
  if (error == std::errc::result_out_of_range || value < low || value > high) {
    std::ostringstream range;
    range << low << " to " << high << unit;
    throw UsageError("option " + option + ": \"" + text + "\" is out of range (" + range.str() +
                     ")");
  }
  return value;
}

struct OptionRule {
  std::string_view name;
  std::string_view short_name;  // empty: none
  bool takes_value;
  void (*apply)(Options& options, const std::string& name, const std::string& value);
};

constexpr OptionRule option_rules[] = {
    {"--headless", "", false, [](Options& o, auto&, auto&) { o.headless = true; }},
    {"--script", "", true, [](Options& o, auto&, const std::string& v) { o.script = v; }},
    {"--trace", "", true, [](Options& o, auto&, const std::string& v) { o.trace = v; }},
    {"--trace-time", "", false, [](Options& o, auto&, auto&) { o.trace_time = true; }},
    {"--pause-unit-ms", "", true,
     [](Options& o, const std::string& name, const std::string& v) {
       o.pause_unit_ms = parse_number<double>(name, v, 0, 60'000, " milliseconds");
     }},
    {"--scale", "", true,
     [](Options& o, const std::string& name, const std::string& v) {
       o.scale = parse_number<int>(name, v, 1, 16, "");
     }},
    {"--fullscreen", "", false, [](Options& o, auto&, auto&) { o.fullscreen = true; }},
    {"--record", "", true, [](Options& o, auto&, const std::string& v) { o.record = v; }},
    {"--help", "-h", false, [](Options& o, auto&, auto&) { o.help = true; }},
    {"--version", "-V", false, [](Options& o, auto&, auto&) { o.version = true; }},
};

const OptionRule* rule_named(std::string_view name) {
  for (const auto& rule : option_rules) {
    if (name == rule.name || (!rule.short_name.empty() && name == rule.short_name)) return &rule;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> option_names() {
  std::vector<std::string> names;
  for (const auto& rule : option_rules) {
    if (!rule.short_name.empty()) names.emplace_back(rule.short_name);
    names.emplace_back(rule.name);
  }
  return names;
}

// "--name value" and "--name=value" alike; "-h" and "-V" stand for "--help" and "--version".
Options parse_command_line(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionRule* rule = rule_named(name);
    if (!rule) throw UsageError("unknown option \"" + name + "\"");
    std::string value;
    if (equals != std::string::npos) {
      if (!rule->takes_value) throw UsageError("option " + name + " takes no value");
      value = argument.substr(equals + 1);
    } else if (rule->takes_value) {
      if (i + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
      value = arguments[++i];
    }
    rule->apply(options, std::string(rule->name), value);
  }
  if (options.record && !options.headless) throw UsageError("option --record needs --headless");
  return options;
}

}  // namespace kuimaru::flow
