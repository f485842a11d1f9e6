/*
 * Turns the program's arguments into Options and produces the texts about them: the help, the list
 * of names and the notice on options that have no effect. parse_command_line splits an argument
 * into name and value, finds its rule in option_rules and lets the rule store the value, checking
 * it where needed. Bad input leaves as a UsageError with a localized message, and no Options come
 * back. option_names reads the same table, but the help text and unused_window_options name
 * options by hand, so a new option may need adding there too.
 */
#include "flow/cli/command_line.hpp"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "console/message.hpp"

namespace kuimaru::flow {
namespace {

// The help a paragraph at a time, as its translators take it; paragraphs are apart by an
// empty line.
constexpr const char* help_paragraphs[] = {
    console::message_key("Usage: kuimaru [OPTION]...\n"),
    console::message_key(
        "Opens a window with the start-up menu of a surveying-calculation package's\n"
        "hands-on edition: the mascot walks in, the main menu offers four categories of\n"
        "calculations, and their entries end on a closing screen or start KAZEMIRO.exe.\n"),
    console::message_key(
        "Options:\n"
        "  --headless            no window; a virtual clock: pauses take no real time\n"
        "  --script FILE         drive the run with a script ('-' reads standard input)\n"
        "  --trace FILE          write the trace to FILE ('-' standard output)\n"
        "  --trace-time          prefix every trace line with \"[<ms>] \", the\n"
        "                        milliseconds since the start\n"
        "  --pause-unit-ms N     length of one pause unit, 0 to 60000 (default 10;\n"
        "                        0: pauses take no time)\n"
        "  --scale N             window scale factor, 1 to 16 (default: the largest\n"
        "                        that fits the display; a larger one is reduced to it)\n"
        "  --fullscreen          start fullscreen, as KUIMARU_FULLSCREEN=1 in the\n"
        "                        environment does (Alt+Enter or F11 switches)\n"
        "  --fullscreen-fit FIT  how a fullscreen or maximized window shows the screen:\n"
        "                        sharp (default) as large as it fits, the edges of its\n"
        "                        pixels blended over one pixel; whole at the largest\n"
        "                        whole factor, centred on black\n"
        "  --area-program FILE   the program the coordinate area starts, instead of\n"
        "                        the KAZEMIRO.exe looked for (see below)\n"
        "  --record DIR          headless: write the screen to DIR at every pause, as\n"
        "                        <frame>-<virtual ms>.png\n"
        "  -h, --help            this text\n"
        "  -V, --version         the version and the licences\n"
        "An option's value may also follow it as --option=value. With --headless there\n"
        "is no window: --scale, --fullscreen and --fullscreen-fit do nothing there.\n"),
    console::message_key(
        "Keys (close the window or press Alt+F4 to quit):\n"
        "  main menu             F1 traverse, F2 intersection, F3 inverse,\n"
        "                        F4 miscellaneous\n"
        "  traverse              F4 radial traverse, then the closing screen\n"
        "  intersection          F4 three-point perpendicular, then the closing screen\n"
        "  inverse               no entry of its own: every key goes back\n"
        "  miscellaneous         F1 coordinate area: starts KAZEMIRO.exe\n"
        "  in a category         F5, and every other entry's key: back to the main menu\n"
        "  closing screen        Esc, as Alt+F4, closes the window\n"
        "  F11, Alt+Enter        fullscreen and back\n"
        "The menu acts on F1 to F5 only. Where F1 to F5 are media keys, as on many\n"
        "laptops, hold Fn with them. The key caps along the bottom of the screen are\n"
        "keys too: a click or a touch on one presses it.\n"),
    console::message_key(
        "Script commands, one a line (a '#' that begins a word starts a comment):\n"
        "  until <State> [<k> [<entry>]]   run until the flow enters that state\n"
        "  steps <n>                       perform n more steps\n"
        "  after \"<trace line>\"            run until a step with exactly that trace line\n"
        "  press F<n>                      a press of F<n> arrives now\n"
        "  shot <file.png>                 write the 640 x 432 screen as PNG\n"
        "The states are Opening, MainMenuDrawing, MainMenuWaiting,\n"
        "CategoryTransition <k>, CategoryWaiting <k>, EntryRunning <k> <entry>,\n"
        "Returning, Halted and Launched; <k> is the category, 1 to 4 in the order\n"
        "above, <entry> the entry's row in it, from 1.\n"),
    console::message_key(
        "KAZEMIRO.exe:\n"
        "  It is looked for next to kuimaru, then in the absolute folders of PATH,\n"
        "  never in the current folder; --area-program or KUIMARU_AREA_PROGRAM names\n"
        "  the file instead. It starts in the folder of its file, a symbolic link\n"
        "  followed. On Linux a Windows KAZEMIRO.exe starts through wine, looked for in\n"
        "  PATH the same way. When it cannot start, the menu says so and F1 tries\n"
        "  again; the reason goes to standard error, which a program started from the\n"
        "  desktop's menu sends to the journal on Linux (journalctl --user), and on\n"
        "  Windows also to %LOCALAPPDATA%\\kuimaru\\kuimaru.log.\n"),
    console::message_key(
        "Exit status:\n"
        "  0  a normal end: the window closed, KAZEMIRO.exe started, or headless, the\n"
        "     script used up\n"
        "  1  it cannot run: no display, or a trace or standard output that cannot be\n"
        "     written whole\n"
        "  2  a bad option, a script line that fails, or a file named on the command\n"
        "     line or in the script that cannot be read or written\n"
        "  3  a fault in kuimaru itself: its error box was shown (headless: its text on\n"
        "     standard error) and the fault recorded; see the README\n"
        "  128 + n  headless, signal n (INT, TERM, HUP) ended the run before its script\n"
        "     was used up\n"),
    console::message_key(
        "Environment:\n"
        "  KUIMARU_FULLSCREEN    1: start fullscreen, as --fullscreen does\n"
        "  KUIMARU_AREA_PROGRAM  the area program's file, as --area-program names it;\n"
        "                        the option comes first\n"
        "  PATH                  the folders KAZEMIRO.exe and wine are looked for in\n"
        "  LC_ALL, LC_MESSAGES, LANG\n"
        "                        the locale, the first of them set: kuimaru's\n"
        "                        messages are in Japanese where it names ja\n"
        "                        (ja_JP.UTF-8), in English elsewhere (on Windows the\n"
        "                        user's display language chooses); a Windows\n"
        "                        KAZEMIRO.exe takes its language from it through wine\n"),
};

// Accepts `text` only when the whole of it is a number from `low` to `high`, both included.
// `range` is a message key with two places, for the bounds. std::from_chars ignores the locale and
// takes neither leading blanks nor a plus sign, so " 5" and "+5" are refused as no number.
template <typename Number>
Number parse_number(const std::string& option, const std::string& text, Number low, Number high,
                    const char* range) {
  // Given a value because from_chars leaves it untouched when the number does not fit the type,
  // and the NaN test still reads it then.
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Too large for the type still counts as a number here, so that it gets the range message below.
  // For "12x" parsing stops at the x, short of the end, and for "" it fails at once: neither is a
  // number.
  bool number = error != std::errc::invalid_argument && end == text.data() + text.size();
  // from_chars reads "nan" as a floating-point value, and NaN compares false with both bounds, so
  // it would pass the range check. "inf" needs no such test, being above `high`.
  if constexpr (std::is_floating_point_v<Number>) number = number && !std::isnan(value);
  if (!number) {
    throw UsageError(console::localized("option %s: \"%s\" is not a number", {option, text}));
  }
  // For an int, "99999999999" is caught by the error code and "17" with a highest value of 16 by
  // the comparison.
  if (error == std::errc::result_out_of_range || value < low || value > high) {
    // Streams write the bounds without trailing zeros: a double of 60000 comes out as "60000".
    std::ostringstream low_text, high_text;
    low_text << low;
    high_text << high;
    // The range is put into words first and then set into the sentence: in English, --scale 17
    // ends in "is out of range (1 to 16)".
    throw UsageError(console::localized(
        "option %s: \"%s\" is out of range (%s)",
        {option, text, console::localized(range, {low_text.str(), high_text.str()})}));
  }
  return value;
}

// Exact, lower-case words only: "Sharp" or an empty value is refused.
console::FullscreenFit parse_fit(const std::string& option, const std::string& text) {
  if (text == "sharp") return console::FullscreenFit::Sharp;
  if (text == "whole") return console::FullscreenFit::Whole;
  throw UsageError(
      console::localized("option %s: \"%s\" is neither sharp nor whole", {option, text}));
}

// One option: how it is written, whether a value goes with it, and what it does to the Options.
// The effects are lambdas without captures, which convert to plain function pointers and let the
// table be constexpr.
struct OptionRule {
  std::string_view name;
  std::string_view short_name;  // empty: none
  // When false, parse_command_line refuses "--name=value" and hands `apply` an empty value.
  bool takes_value;
  // `name` is there for the messages; a rule that checks its value throws UsageError from here.
  void (*apply)(Options& options, const std::string& name, const std::string& value);
};

// The order is the one in which option_names lists them. Each rule simply assigns, so when an
// option is given twice the last one wins: "--scale 2 --scale 3" leaves 3.
constexpr OptionRule option_rules[] = {
    {"--headless", "", false, [](Options& o, auto&, auto&) { o.headless = true; }},
    {"--script", "", true, [](Options& o, auto&, const std::string& v) { o.script = v; }},
    {"--trace", "", true, [](Options& o, auto&, const std::string& v) { o.trace = v; }},
    {"--trace-time", "", false, [](Options& o, auto&, auto&) { o.trace_time = true; }},
    {"--pause-unit-ms", "", true,
     [](Options& o, const std::string& name, const std::string& v) {
       // TRANSLATORS: the range of an option's value, its lowest and highest.
       o.pause_unit_ms =
           parse_number<double>(name, v, 0, 60'000, console::message_key("%s to %s milliseconds"));
     }},
    {"--scale", "", true,
     [](Options& o, const std::string& name, const std::string& v) {
       // TRANSLATORS: the range of an option's value, its lowest and highest.
       o.scale = parse_number<int>(name, v, 1, 16, console::message_key("%s to %s"));
     }},
    {"--fullscreen", "", false, [](Options& o, auto&, auto&) { o.fullscreen = true; }},
    {"--fullscreen-fit", "", true,
     [](Options& o, const std::string& name, const std::string& v) {
       // Left unset when the option is absent, which lets unused_window_options tell a fit that
       // was asked for from none.
       o.fullscreen_fit = parse_fit(name, v);
     }},
    {"--area-program", "", true,
     [](Options& o, const std::string& name, const std::string& v) {
       // Both "--area-program=" and an empty argument after the name arrive here as an empty
       // value.
       if (v.empty())
         throw UsageError(console::localized("option %s needs a file, not an empty name", {name}));
       o.area_program = v;
     }},
    {"--record", "", true, [](Options& o, auto&, const std::string& v) { o.record = v; }},
    {"--help", "-h", false, [](Options& o, auto&, auto&) { o.help = true; }},
    {"--version", "-V", false, [](Options& o, auto&, auto&) { o.version = true; }},
};

// Whole names only: "--head" does not find --headless. The pointer leads into the constant table
// and stays valid for the whole run; null means that there is no such option.
const OptionRule* rule_named(std::string_view name) {
  for (const auto& rule : option_rules) {
    // Without the test for an empty short name, an empty argument would equal the blank of the
    // first rule and switch on --headless.
    if (name == rule.name || (!rule.short_name.empty() && name == rule.short_name)) return &rule;
  }
  return nullptr;
}

}  // namespace

// Translates paragraph by paragraph at the time of the call, in the order of the table.
std::string help_text() {
  std::string text;
  for (const char* paragraph : help_paragraphs) {
    // A paragraph ends with its own line break, so one more makes the empty line between two; none
    // goes before the first.
    if (!text.empty()) text += "\n";
    text += console::localized(paragraph);
  }
  return text;
}

// A short form comes right before its long one, so the list ends "-h", "--help", "-V",
// "--version".
std::vector<std::string> option_names() {
  std::vector<std::string> names;
  for (const auto& rule : option_rules) {
    if (!rule.short_name.empty()) names.emplace_back(rule.short_name);
    names.emplace_back(rule.name);
  }
  return names;
}

// Returns the notice as one sentence, or an empty string when there is nothing to say: the run has
// a window, or none of the three options was given. These options are no error with --headless, so
// this reports them where parse_command_line lets them pass.
std::string unused_window_options(const Options& options) {
  if (!options.headless) return "";
  std::vector<std::string> unused;
  if (options.scale) unused.emplace_back("--scale");
  if (options.fullscreen) unused.emplace_back("--fullscreen");
  if (options.fullscreen_fit) unused.emplace_back("--fullscreen-fit");
  if (unused.empty()) return "";
  // The list is put together from its end, so that each joint is a message of its own which a
  // translation can word or order differently.
  std::string names = unused.back();
  if (unused.size() > 1) {
    // TRANSLATORS: the last two of a list of options.
    names = console::localized("%s and %s", {unused[unused.size() - 2], names});
    // Starts before the last two, which are joined already, and runs down to the first. With all
    // three options, "--fullscreen and --fullscreen-fit" becomes "--scale, --fullscreen and
    // --fullscreen-fit" in one round. With two, the condition is 0 > 0 and the loop does not run.
    for (std::size_t i = unused.size() - 2; i-- > 0;) {
      // TRANSLATORS: an option before the rest of a list of options.
      names = console::localized("%s, %s", {unused[i], names});
    }
  }
  // Singular and plural are separate whole sentences, since a translation may differ in more than
  // the verb.
  if (unused.size() == 1)
    return console::localized("%s does nothing with --headless: there is no window", {names});
  return console::localized("%s do nothing with --headless: there is no window", {names});
}

// "--name value" and "--name=value" alike; "-h" and "-V" stand for "--help" and "--version".
Options parse_command_line(const std::vector<std::string>& arguments) {
  // Holds the defaults; options that are not given leave their fields as they are.
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only the first '=' divides, so "--trace=a=b" has the value "a=b". Arguments without two
    // leading dashes are not divided: "-h=1" is looked up whole and is unknown. With npos the
    // substr below takes the entire argument.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionRule* rule = rule_named(name);
    // Words that are no option at all end here too, as the program takes no bare arguments. The
    // message shows the name without its value: "--foo=1" is reported as "--foo".
    if (!rule) throw UsageError(console::localized("unknown option \"%s\"", {name}));
    std::string value;
    if (equals != std::string::npos) {
      // Judged by the '=' and not by the text after it, so "--headless=" is refused as well.
      if (!rule->takes_value)
        throw UsageError(console::localized("option %s takes no value", {name}));
      // May be empty; whether that will do is left to the option's rule.
      value = argument.substr(equals + 1);
    } else if (rule->takes_value) {
      // The name was the last argument, so there is nothing to read; this must come before the
      // index moves on.
      if (i + 1 >= arguments.size())
        throw UsageError(console::localized("option %s needs a value", {name}));
      // The next argument is taken whatever it looks like, which lets '-' serve as a value;
      // "--script --trace" therefore makes "--trace" the script's name. Moving the index keeps it
      // from being read again as an option.
      value = arguments[++i];
    }
    // Passes the long name from the table even when the short form was typed, so that messages
    // name the option in one way.
    rule->apply(options, std::string(rule->name), value);
  }
  // Checked after the loop because the two may come in either order.
  if (options.record && !options.headless)
    throw UsageError(console::localized("option --record needs --headless"));
  // --help and --version are only noted, and parsing goes on after them: a bad argument further on
  // still throws.
  return options;
}

}  // namespace kuimaru::flow
