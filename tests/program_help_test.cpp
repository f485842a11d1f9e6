// kuimaru --help: what it says agrees with the options, the script's states and the key
// bindings, and it reads in 80 columns.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flow/cli/command_line.hpp"
#include "flow/flow_state.hpp"
#include "flow/key_bindings.hpp"

namespace kuimaru::flow {
namespace {

std::vector<std::string> help_lines() {
  std::istringstream text(usage_text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The lines from the one that starts with `heading` to the next empty line.
std::vector<std::string> help_section(const std::string& heading) {
  std::vector<std::string> section;
  bool inside = false;
  for (const auto& line : help_lines()) {
    if (line.starts_with(heading)) inside = true;
    if (inside && line.empty()) break;
    if (inside) section.push_back(line);
  }
  return section;
}

// A table of the help: "  <tag>  <text>" lines, each continued by the more deeply indented
// lines below it.
std::map<std::string, std::string> help_table(const std::string& heading) {
  static const std::regex row(R"(^  (\S+(?: \S+)*)  +(\S.*)$)");
  static const std::regex continued(R"(^ {6,}(\S.*)$)");
  std::map<std::string, std::string> table;
  std::string tag;
  for (const auto& line : help_section(heading)) {
    std::smatch match;
    if (std::regex_match(line, match, continued) && !tag.empty()) {
      table[tag] += " " + match[1].str();
    } else if (std::regex_match(line, match, row)) {
      tag = match[1];
      table[tag] = match[2];
    } else {
      tag.clear();
    }
  }
  return table;
}

std::string option_line(const std::string& name) {
  for (const auto& [tag, text] : help_table("Options:")) {
    if (tag == name || tag.starts_with(name + " ")) return text;
  }
  return "";
}

TEST(Help, ReadsInEightyColumnsOfPlainText) {
  for (const auto& line : help_lines()) {
    EXPECT_LE(line.size(), 80u) << line;
    for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
  }
}

TEST(Help, ListsEveryOptionInTheOrderOfTheOptions) {
  static const std::regex option_row(R"(^  ((?:-[A-Za-z], )?--[a-z-]+))");
  static const std::regex option_word(R"(-[A-Za-z]|--[a-z-]+)");
  std::vector<std::string> listed;
  for (const auto& line : help_section("Options:")) {
    std::smatch match;
    if (!std::regex_search(line, match, option_row)) continue;
    const std::string names = match[1];
    for (std::sregex_iterator word(names.begin(), names.end(), option_word), end; word != end;
         ++word)
      listed.push_back(word->str());
  }
  EXPECT_EQ(listed, option_names());
}

// A number option's stated range is the range that the command line takes: its ends are
// accepted, the numbers just outside them refused with that range.
TEST(Help, StatesTheRangeOfEveryNumberOption) {
  static const std::regex range(R"((\d+) to (\d+))");
  for (const std::string option : {"--scale", "--pause-unit-ms"}) {
    const std::string text = option_line(option);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, range)) << option << ": " << text;
    const long low = std::stol(match[1]);
    const long high = std::stol(match[2]);
    for (const long accepted : {low, high}) {
      EXPECT_NO_THROW(parse_command_line({option, std::to_string(accepted)}))
          << option << " " << accepted;
    }
    for (const long refused : {low - 1, high + 1}) {
      try {
        parse_command_line({option, std::to_string(refused)});
        ADD_FAILURE() << option << " " << refused << " is taken";
      } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("out of range (" + match[1].str() + " to " + match[2].str()),
                  std::string::npos)
            << error.what();
      }
    }
  }
}

TEST(Help, NamesEveryStateThatUntilTakesWithItsNumbers) {
  std::string states_text;
  bool inside = false;
  for (const auto& line : help_lines()) {
    if (line.starts_with("The states are ")) inside = true;
    if (inside) states_text += line + " ";
    if (inside && line.find(';') != std::string::npos) break;
  }
  ASSERT_TRUE(states_text.starts_with("The states are ")) << usage_text;
  states_text = states_text.substr(15, states_text.find(';') - 15);
  static const std::regex state(R"(([A-Za-z]+)((?: <[a-z]+>)*)(?:, | and |$))");
  std::vector<Stage> named;
  for (std::sregex_iterator item(states_text.begin(), states_text.end(), state), end; item != end;
       ++item) {
    const auto stage = stage_named((*item)[1]);
    ASSERT_TRUE(stage) << (*item)[1];
    const std::string numbers = (*item)[2];
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), '<'), numbers_of(*stage)) << item->str();
    named.push_back(*stage);
  }
  std::vector<Stage> every_stage;
  for (int stage = 0; stage <= static_cast<int>(Stage::Launched); ++stage)
    every_stage.push_back(static_cast<Stage>(stage));
  EXPECT_EQ(named, every_stage) << states_text;
}

// The keys table names each key that opens a category or runs an entry, and only those; every
// other key of a category, F5 too, goes back to the main menu.
TEST(Help, NamesTheKeysOfTheMainMenuAndOfEveryCategory) {
  const auto keys = help_table("Keys");
  const std::vector<std::string> categories{"traverse", "intersection", "inverse", "miscellaneous"};
  ASSERT_TRUE(keys.contains("main menu")) << usage_text;
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(main_menu_keys()[k - 1], open_category(k)) << k;
    EXPECT_NE(keys.at("main menu").find("F" + std::to_string(k) + " " + categories[k - 1]),
              std::string::npos)
        << keys.at("main menu");
  }
  EXPECT_FALSE(main_menu_keys()[4]);
  static const std::regex key_name(R"(F([1-5]))");
  for (int k = 1; k <= 4; ++k) {
    const auto& category = categories[k - 1];
    const std::string text = keys.contains(category) ? keys.at(category) : "";
    std::set<int> named;
    for (std::sregex_iterator key(text.begin(), text.end(), key_name), end; key != end; ++key)
      named.insert(std::stoi((*key)[1]));
    std::set<int> entries;
    for (int key = 1; key <= function_keys; ++key) {
      const auto& action = category_keys(k)[key - 1];
      if (!action) continue;
      if (action->entry.kind == EntryAction::Kind::Return) continue;
      entries.insert(key);
      const bool launch = action->entry.kind == EntryAction::Kind::Launch;
      EXPECT_NE(text.find(launch ? "starts KAZEMIRO.exe" : "the closing screen"), std::string::npos)
          << category << ": " << text;
    }
    EXPECT_EQ(named, entries) << category << ": " << text;
    EXPECT_EQ(category_keys(k)[4], entry_action(k, EntryAction::Kind::Return)) << category;
  }
  ASSERT_TRUE(keys.contains("in a category")) << usage_text;
  EXPECT_TRUE(keys.at("in a category").starts_with("F5, and every other entry's key: back"))
      << keys.at("in a category");
  EXPECT_NE(help_section("Keys")[0].find("Alt+F4"), std::string::npos) << usage_text;
}

// The tables of options, keys and variables keep their second column in one line: a tag too
// long for it stands on a line of its own.
TEST(Help, EveryTableKeepsItsTextInOneColumn) {
  static const std::regex tagged(R"(^  (\S+(?: \S+)*)( +)(\S.*)$)");
  constexpr std::size_t text_column = 24;
  for (const std::string heading : {"Options:", "Keys", "Environment:"}) {
    const auto section = help_section(heading);
    ASSERT_GT(section.size(), 1u) << heading;
    for (std::size_t i = 1; i < section.size(); ++i) {
      const std::string& line = section[i];
      std::smatch match;
      if (!line.starts_with("  ")) continue;  // a note under the table
      if (line.starts_with("   ")) {          // a row's text continued
        EXPECT_EQ(line.find_first_not_of(' '), text_column) << heading << ": " << line;
        continue;
      }
      if (!std::regex_match(line, match, tagged) || match[2].length() == 1) {
        // A tag alone on its line, its text on the next.
        ASSERT_LT(i + 1, section.size()) << line;
        EXPECT_EQ(section[i + 1].find_first_not_of(' '), text_column) << line;
        continue;
      }
      const auto at = static_cast<std::size_t>(match.position(3));
      EXPECT_EQ(at, text_column) << heading << ": " << line;
    }
  }
}

// Every variable that kuimaru reads from the environment has its row.
TEST(Help, NamesEveryVariableOfTheEnvironment) {
  const auto variables = help_table("Environment:");
  for (const char* name : {"KUIMARU_FULLSCREEN", "KUIMARU_AREA_PROGRAM", "PATH"})
    EXPECT_TRUE(variables.contains(name)) << name;
  EXPECT_NE(option_line("--fullscreen").find("KUIMARU_FULLSCREEN=1"), std::string::npos);
  EXPECT_NE(option_line("--area-program").find("KAZEMIRO.exe"), std::string::npos);
}

}  // namespace
}  // namespace kuimaru::flow
