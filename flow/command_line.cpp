#include "flow/command_line.hpp"

#include <charconv>
#include <sstream>
#include <string_view>

namespace kuimaru::flow {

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
    "  -h, --help            this text\n"
    "  -V, --version         the version and the licences\n"
    "An option's value may also follow it as --option=value.\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  until <State> [<k> [<entry>]]   run until the flow enters that state\n"
    "  steps <n>                       perform n more steps\n"
    "  after \"<trace line>\"            run until a step with exactly that trace line\n"
    "  press F<n>                      a press of F<n> arrives now\n"
    "  shot <file.png>                 write the 640 x 432 screen as PNG\n";

namespace {

template <typename Number>
Number parse_number(const std::string& option, const std::string& text, Number low, Number high,
                    const char* unit) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = error != std::errc::invalid_argument && end == text.data() + text.size();
  if (!whole || value != value) {  // NaN is no number either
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
