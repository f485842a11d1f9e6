/*
 * Turns script text into commands and then plays them against a running flow and its console.
 * Parsing finishes before anything is played, so a bad last line stops the script before its first
 * command. While playing, an observer set on the flow compares the states it enters with the
 * target of the current `until` and raises a flag that the command loop reads. Errors in both
 * halves go through one function that puts the script's line number in front of the message.
 */
#include "flow/script.hpp"

#include <charconv>
#include <optional>
#include <sstream>

#include "console/utf8_path.hpp"

namespace kuimaru::flow {
namespace {

[[noreturn]] void fail(int line, const std::string& message) {
  throw ScriptError("script line " + std::to_string(line) + ": " + message);
}

// A '#' starts a comment, but not inside the quoted trace line of an `after`.
std::string without_comment(const std::string& line) {
  // The quoted part runs from the first quote to the last, so in `after "a # b" # c` only the
  // second '#' cuts the line. With a single quote nothing counts as quoted.
  const auto first_quote = line.find('"');
  const auto last_quote = line.rfind('"');
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool quoted = first_quote != std::string::npos && i > first_quote && i < last_quote;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

std::string trimmed(const std::string& text) {
  // Taking off '\r' as well lets scripts with CRLF line ends parse.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::uint64_t> number(const std::string& word) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be digits that fit 64 bits: "12x", "-1", an overflowing number and an
  // empty word all give nothing.
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

ScriptCommand parse_line(const std::string& text, int line) {
  std::istringstream words(text);
  std::string verb;
  words >> verb;
  ScriptCommand command{ScriptCommand::Kind::Press, line, text, {}, 0, {}, 0, {}};
  if (verb == "until") {
    command.kind = ScriptCommand::Kind::Until;
    std::string name;
    words >> name;
    if (!stage_from_name(name, command.target.stage)) fail(line, "no state \"" + name + "\"");
    std::vector<int> numbers;
    for (std::string word; words >> word;) {
      auto value = number(word);
      // The bound keeps the cast to int below in range.
      if (!value || *value > 99) fail(line, "\"" + word + "\" is not a category or entry number");
      numbers.push_back(static_cast<int>(*value));
    }
    // Fewer numbers than the stage has are accepted; only a surplus is an error.
    if (static_cast<int>(numbers.size()) > numbers_of(command.target.stage)) {
      fail(line,
           name + " takes " + std::to_string(numbers_of(command.target.stage)) + " number(s)");
    }
    if (numbers.size() >= 1) command.target.category = numbers[0];
    if (numbers.size() >= 2) command.target.entry = numbers[1];
  } else if (verb == "steps") {
    command.kind = ScriptCommand::Kind::Steps;
    std::string count, extra;
    words >> count >> extra;
    auto value = number(count);
    if (!value || !extra.empty()) fail(line, "steps takes one whole number");
    command.count = *value;
  } else if (verb == "after") {
    command.kind = ScriptCommand::Kind::After;
    const auto first = text.find('"');
    const auto last = text.rfind('"');
    // One quote alone is found from both ends at the same place.
    if (first == std::string::npos || last == first) fail(line, "after takes a quoted trace line");
    if (!trimmed(text.substr(last + 1)).empty()) fail(line, "text after the quoted trace line");
    // Quotes inside the outermost pair stay part of the line: `after "a "b" c"` looks for a "b" c.
    command.step_line = text.substr(first + 1, last - first - 1);
  } else if (verb == "press") {
    command.kind = ScriptCommand::Kind::Press;
    std::string key, extra;
    words >> key >> extra;
    if (key.size() != 2 || key[0] != 'F' || key[1] < '1' || key[1] > '5' || !extra.empty()) {
      fail(line, "press takes one of F1 to F5");
    }
    command.key = key[1] - '0';
  } else if (verb == "shot") {
    command.kind = ScriptCommand::Kind::Shot;
    // Cut from the text instead of read as a word, so that a name may hold spaces: `shot main
    // menu.png` gives "main menu.png".
    const std::string file = trimmed(text.substr(text.find("shot") + 4));
    if (file.empty()) fail(line, "shot takes a file name");
    command.file = console::utf8_path(file);
  } else {
    fail(line, "unknown command \"" + verb + "\"");
  }
  return command;
}

// A 0 in the target stands for any number: category 2 with entry 0 matches every entry of category
// 2.
bool matches(const FlowState& target, const FlowState& state) {
  return target.stage == state.stage &&
         (target.category == 0 || target.category == state.category) &&
         (target.entry == 0 || target.entry == state.entry);
}

// Brings the flow to its next step for a command that needs one, or to the state an `until`
// waits for. A wait for a key is waited out in the window; headless, where no key can come,
// the command cannot go on.
Next advance(ProgramFlow& flow, const ScriptCommand& command, const bool& reached) {
  for (;;) {
    const Next next = flow.ready();
    // `reached` is a reference because the observer sets it during the call above. Testing it here
    // lets an `until` finish on a state that ends in a key wait, instead of blocking for a press.
    if (next != Next::KeyWait || reached) return next;
    if (!flow.wait_for_key()) fail(command.line, command.text + ": the flow waits for a key");
  }
}

}  // namespace

std::vector<ScriptCommand> parse_script(std::istream& in) {
  std::vector<ScriptCommand> commands;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    // Blank and comment lines count too, so messages give the line's place in the script.
    ++line;
    text = trimmed(without_comment(text));
    if (!text.empty()) commands.push_back(parse_line(text, line));
  }
  return commands;
}

ScriptEnd run_script(const std::vector<ScriptCommand>& commands, ProgramFlow& flow,
                     console::Console& console) {
  // Null outside an `until`, which keeps the observer from setting `reached` during other
  // commands.
  const FlowState* watched = nullptr;
  bool reached = false;
  flow.on_state_entered([&](const FlowState& state) {
    if (watched && matches(*watched, state)) reached = true;
  });
  // The observer refers to locals of this function, so it must be removed on every way out, a
  // throw included. Declared after those locals, this is destroyed before them.
  struct StopWatching {
    ProgramFlow& flow;
    ~StopWatching() { flow.on_state_entered(nullptr); }
  } stop_watching{flow};
  auto ended_first = [](const ScriptCommand& command, Next next) {
    fail(command.line, command.text + (next == Next::Halted ? ": the program halted first"
                                                            : ": the program ended first"));
  };

  for (const auto& command : commands) {
    switch (command.kind) {
      case ScriptCommand::Kind::Press:
        // The flow does not move here; a later command that advances it makes the key check.
        console.press(command.key);
        break;
      case ScriptCommand::Kind::Shot:
        try {
          console.shot(command.file);
        } catch (const std::exception& error) {
          fail(command.line, error.what());
        }
        break;
      case ScriptCommand::Kind::Steps:
        for (std::uint64_t i = 0; i < command.count; ++i) {
          const Next next = advance(flow, command, reached);
          if (next == Next::Halted) fail(command.line, command.text + ": the program has halted");
          if (next == Next::Launched) return ScriptEnd::Launched;
          if (next == Next::Closed) return ScriptEnd::Closed;
          flow.perform();
        }
        break;
      case ScriptCommand::Kind::Until: {
        watched = &command.target;
        // Only states entered from here on count: an `until` naming the state the flow is already
        // in waits for it to be entered again.
        reached = false;
        for (std::uint64_t steps = 0;; ++steps) {
          const Next next = advance(flow, command, reached);
          // Tested before the ends of the program, so that an `until` for the halted state
          // succeeds when the flow reports that it has halted.
          if (reached) break;
          if (next == Next::Closed) return ScriptEnd::Closed;
          if (next != Next::Step) ended_first(command, next);
          // Tested after `reached`, so a state that the last permitted step leads to still counts.
          if (steps == until_step_limit) {
            fail(command.line,
                 command.text + ": not reached in " + std::to_string(until_step_limit) + " steps");
          }
          flow.perform();
        }
        watched = nullptr;
        // Left true, it would make later commands return at a key wait without waiting.
        reached = false;
        break;
      }
      case ScriptCommand::Kind::After:
        for (;;) {
          const Next next = advance(flow, command, reached);
          if (next == Next::Closed) return ScriptEnd::Closed;
          if (next != Next::Step) ended_first(command, next);
          if (flow.perform() == command.step_line) break;
        }
        break;
    }
  }
  return ScriptEnd::UsedUp;
}

}  // namespace kuimaru::flow
