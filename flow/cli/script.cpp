#include "flow/cli/script.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "console/message.hpp"
#include "console/shown_text.hpp"
#include "console/utf8_path.hpp"
#include "flow/key_bindings.hpp"
#include "menu/menu_board.hpp"

namespace kuimaru::flow {
namespace {

// A message quotes at most this many bytes of a line, so that a bad line stays readable.
constexpr std::size_t shown_limit = 60;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string shown(std::string_view text) {
  return console::shown(text, shown_limit);
}

std::string in_quotes(std::string_view text) {
  return "\"" + shown(text) + "\"";
}

[[noreturn]] void fail(int line, const std::string& message) {
  throw ScriptError(console::localized("script line %s: %s", {line, message}));
}

// The blanks between words; a CR is what is left of a CR LF line end.
constexpr std::string_view blanks = " \t\r";

bool is_blank(char c) {
  return blanks.find(c) != std::string_view::npos;
}

// A '#' at the start of the line or after a blank starts a comment, unless it stands inside
// quotes. A quote at the start of a word opens quotes and one at the end of a word closes
// them, so that the quotes within a quoted trace line ("print 7 22 1 0 "#1"") stay inside.
std::string without_comment(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool starts_word = i == 0 || is_blank(line[i - 1]);
    const bool ends_word = i + 1 == line.size() || is_blank(line[i + 1]);
    if (line[i] == '"') {
      if (!quoted && starts_word) {
        quoted = true;
      } else if (quoted && ends_word) {
        quoted = false;
      }
    } else if (line[i] == '#' && !quoted && starts_word) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::optional<std::uint64_t> number(const std::string& word) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// Whether some key of a category matching `target` runs an entry matching it.
bool some_entry_runs(const FlowState& target) {
  for (int k = 1; k <= menu::category_count; ++k) {
    if (target.category != 0 && target.category != k) continue;
    for (const auto& action : category_keys(k)) {
      if (action && action->entry.kind != EntryAction::Kind::Return &&
          (target.entry == 0 || target.entry == action->entry.entry))
        return true;
    }
  }
  return false;
}

// A state an `until` waits for, with `given` of its numbers, must be one the flow can enter.
void check_can_come(const FlowState& target, int given, int line) {
  if (given == 0) return;  // the state in any category and entry
  if (target.category < 1 || target.category > menu::category_count) {
    fail(line, console::localized("there is no category %s (1 to %s)",
                                  {target.category, menu::category_count}));
  }
  const auto entries = menu::category(target.category).entries.size();
  if (given == 2 && (target.entry < 1 || static_cast<std::size_t>(target.entry) > entries)) {
    fail(line, console::localized("category %s has no entry %s (1 to %s)",
                                  {target.category, target.entry, entries}));
  }
  if (target.stage == Stage::EntryRunning && !some_entry_runs(target)) {
    fail(line, given == 2
                   ? console::localized("no key of category %s runs entry %s",
                                        {target.category, target.entry})
                   : console::localized("no key of category %s runs an entry", {target.category}));
  }
}

ScriptCommand parse_until(std::istringstream& words, ScriptLine line) {
  std::string name;
  words >> name;
  const auto stage = stage_named(name);
  if (!stage) fail(line.number, console::localized("no state %s", {in_quotes(name)}));
  FlowState target{*stage};
  const int wanted = numbers_of(target.stage);
  int* const fields[] = {&target.category, &target.entry};
  int given = 0;
  for (std::string word; words >> word; ++given) {
    const auto value = number(word);
    if (!value || *value > 99)
      fail(line.number,
           console::localized("%s is not a category or entry number", {in_quotes(word)}));
    if (given >= wanted)
      // TRANSLATORS: a state's name and how many numbers (category, entry) it takes.
      fail(line.number, console::localized("%s takes %s number(s)", {name, wanted}));
    *fields[given] = static_cast<int>(*value);
  }
  check_can_come(target, given, line.number);
  return UntilCommand{std::move(line), target};
}

ScriptCommand parse_steps(std::istringstream& words, ScriptLine line) {
  std::string count, extra;
  words >> count >> extra;
  const auto value = number(count);
  if (!value || !extra.empty())
    fail(line.number, console::localized("steps takes one whole number"));
  if (*value > wait_step_limit)
    fail(line.number, console::localized("steps takes at most %s", {wait_step_limit}));
  return StepsCommand{std::move(line), *value};
}

ScriptCommand parse_after(std::istringstream&, ScriptLine line) {
  const std::string& text = line.text;
  const auto first = text.find('"');
  const auto last = text.rfind('"');
  if (first == std::string::npos || last == first)
    fail(line.number, console::localized("after takes a quoted trace line"));
  if (!trimmed(text.substr(last + 1)).empty())
    fail(line.number, console::localized("text after the quoted trace line"));
  std::string step_line = text.substr(first + 1, last - first - 1);
  return AfterCommand{std::move(line), std::move(step_line)};
}

ScriptCommand parse_press(std::istringstream& words, ScriptLine line) {
  std::string key, extra;
  words >> key >> extra;
  if (key.size() != 2 || key[0] != 'F' || key[1] < '1' || key[1] > '5' || !extra.empty())
    fail(line.number, console::localized("press takes one of F1 to F5"));
  return PressCommand{std::move(line), key[1] - '0'};
}

ScriptCommand parse_shot(std::istringstream&, ScriptLine line) {
  const std::string file = trimmed(line.text.substr(line.text.find("shot") + 4));
  if (file.empty()) fail(line.number, console::localized("shot takes a file name"));
  // No file name holds a NUL: the name would silently end there.
  if (file.find('\0') != std::string::npos)
    fail(line.number, console::localized("the file name has a NUL byte"));
  return ShotCommand{std::move(line), console::utf8_path(file)};
}

using LineParser = ScriptCommand (*)(std::istringstream& words, ScriptLine line);
constexpr std::pair<std::string_view, LineParser> parsers[] = {
    {"until", parse_until}, {"steps", parse_steps}, {"after", parse_after},
    {"press", parse_press}, {"shot", parse_shot},
};

ScriptCommand parse_line(const std::string& text, int line) {
  std::istringstream words(text);
  std::string verb;
  words >> verb;
  for (const auto& [name, parse] : parsers) {
    if (verb == name) return parse(words, {line, text});
  }
  fail(line, console::localized("unknown command %s", {in_quotes(verb)}));
}

// Reads one line, without its end, into `text`; false when the input has ended. `read` counts
// the script's bytes so far.
bool read_line(std::istream& in, std::string& text, int line, std::size_t& read) {
  text.clear();
  for (char c; in.get(c);) {
    if (++read > script_size_limit)
      fail(line, console::localized("the script is longer than %s bytes", {script_size_limit}));
    if (c == '\n') return true;
    if (text.size() == script_line_limit)
      fail(line, console::localized("the line is longer than %s bytes", {script_line_limit}));
    text += c;
  }
  return !text.empty();
}

// Carries out the commands of one script against one flow.
class ScriptRun {
 public:
  ScriptRun(ProgramFlow& flow, console::Console& console, std::uint64_t step_limit)
      : flow_(flow), console_(console), step_limit_(step_limit) {
    flow_.on_state_entered([this](const FlowState& state) {
      if (watched_ && watched_->reached_by(state)) reached_ = true;
    });
  }
  ~ScriptRun() { flow_.on_state_entered(nullptr); }
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  // How the program ended, if it did during the command.
  std::optional<ScriptEnd> carry_out(const ScriptCommand& command) {
    return std::visit([&](const auto& what) { return carry_out(what, command); }, command);
  }

 private:
  using Done = std::function<bool(std::uint64_t steps)>;

  std::optional<ScriptEnd> carry_out(const PressCommand& press, const ScriptCommand&) {
    console_.press(press.key);
    return std::nullopt;
  }
  // A shot that cannot be written is the script's failure; a lack of memory is no fault of
  // the script's, and goes on up as it is.
  std::optional<ScriptEnd> carry_out(const ShotCommand& shot, const ScriptCommand&) {
    try {
      console_.shot(shot.file);
    } catch (const std::runtime_error& error) {
      fail(shot.line.number, error.what());
    }
    return std::nullopt;
  }
  std::optional<ScriptEnd> carry_out(const StepsCommand& steps, const ScriptCommand& command) {
    return perform_until(command,
                         [&](std::uint64_t performed) { return performed == steps.count; });
  }
  std::optional<ScriptEnd> carry_out(const UntilCommand& until, const ScriptCommand& command) {
    watched_ = &until;
    reached_ = false;
    auto end = perform_until(command, [&](std::uint64_t) { return reached_; });
    watched_ = nullptr;
    return end;
  }
  std::optional<ScriptEnd> carry_out(const AfterCommand& after, const ScriptCommand& command) {
    last_line_ = nullptr;
    return perform_until(
        command, [&](std::uint64_t) { return last_line_ && *last_line_ == after.step_line; });
  }

  // Performs the flow's steps until `done`, given how many it has performed, holds: looked at
  // before each step and again once the flow is brought up to it.
  std::optional<ScriptEnd> perform_until(const ScriptCommand& command, const Done& done) {
    const ScriptLine& line = line_of(command);
    // Only an `after` reads the step's trace line; building it for every step costs.
    const bool described = std::holds_alternative<AfterCommand>(command);
    for (std::uint64_t steps = 0; !done(steps); ++steps) {
      const Next next = advance(line, done, steps);
      if (done(steps)) break;
      if (next == Next::Closed) return ScriptEnd::Closed;
      if (next != Next::Step) return ended(command, next);
      if (steps == step_limit_) {
        fail(line.number,
             console::localized("%s: not reached in %s steps", {shown(line.text), step_limit_}));
      }
      if (described) {
        last_line_ = &flow_.perform_described();
      } else {
        flow_.perform();
      }
    }
    return std::nullopt;
  }

  // Brings the flow up to its next step. A wait for a key is waited out in the window;
  // headless, where no key can come, the command cannot go on.
  Next advance(const ScriptLine& line, const Done& done, std::uint64_t steps) {
    for (;;) {
      const Next next = flow_.advance();
      if (next != Next::KeyWait || done(steps)) return next;
      if (!flow_.wait_for_key())
        fail(line.number, console::localized("%s: the flow waits for a key", {shown(line.text)}));
    }
  }

  // The program halted or started another: `steps` ends the script with the start, the
  // commands that wait for something are cut short by either.
  static ScriptEnd ended(const ScriptCommand& command, Next next) {
    const ScriptLine& line = line_of(command);
    const std::string text = shown(line.text);
    if (std::holds_alternative<StepsCommand>(command)) {
      if (next == Next::Launched) return ScriptEnd::Launched;
      fail(line.number, console::localized("%s: the program has halted", {text}));
    }
    if (next == Next::Halted)
      fail(line.number, console::localized("%s: the program halted first", {text}));
    fail(line.number, console::localized("%s: the program ended first", {text}));
  }

  ProgramFlow& flow_;
  console::Console& console_;
  const std::uint64_t step_limit_;
  const UntilCommand* watched_ = nullptr;
  bool reached_ = false;
  const std::string* last_line_ = nullptr;
};

}  // namespace

bool UntilCommand::reached_by(const FlowState& state) const {
  return target.stage == state.stage &&
         (target.category == 0 || target.category == state.category) &&
         (target.entry == 0 || target.entry == state.entry);
}

const ScriptLine& line_of(const ScriptCommand& command) {
  return std::visit([](const auto& what) -> const ScriptLine& { return what.line; }, command);
}

std::vector<ScriptCommand> parse_script(std::istream& in) {
  std::vector<ScriptCommand> commands;
  int line = 0;
  std::size_t read = 0;
  for (std::string text; read_line(in, text, line + 1, read);) {
    ++line;
    if (line == 1 && text.starts_with(byte_order_mark)) text.erase(0, byte_order_mark.size());
    text = trimmed(without_comment(text));
    if (!text.empty()) commands.push_back(parse_line(text, line));
  }
  return commands;
}

std::vector<ScriptCommand> read_script(std::string_view name) {
  const bool from_input = name == "-";
  const std::string script = from_input ? console::localized("standard input") : std::string(name);
  const auto cannot_read = [&](const std::string& cause) {
    return ScriptFileError(console::localized("cannot read the script %s: %s", {script, cause}));
  };
  std::ifstream file;
  if (!from_input) {
    const std::filesystem::path path = console::utf8_path(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
      throw cannot_read(console::localized("not a file"));
    file.open(path, std::ios::binary);
    if (!file) throw cannot_read(std::strerror(errno));
  }
  std::istream& in = from_input ? std::cin : file;
  errno = 0;
  auto commands = parse_script(in);
  // A failed read ends the lines as the input's end does; only the stream, or for standard
  // input the C stream beneath it, tells the two apart. A closed standard input holds no
  // commands, as an empty one.
  const bool failed = in.bad() || (from_input && std::ferror(stdin) && errno != EBADF);
  if (failed)
    throw cannot_read(errno != 0 ? std::strerror(errno) : console::localized("a read failed"));
  return commands;
}

ScriptEnd run_script(const std::vector<ScriptCommand>& commands, ProgramFlow& flow,
                     console::Console& console, std::uint64_t step_limit) {
  ScriptRun run(flow, console, step_limit);
  for (const auto& command : commands) {
    if (const auto end = run.carry_out(command)) return *end;
  }
  return ScriptEnd::UsedUp;
}

}  // namespace kuimaru::flow
