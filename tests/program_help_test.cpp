// kuimaru --help, in English and in Japanese: what it says agrees with the options, the
// script's states and the key bindings, and it reads in 80 columns.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/message.hpp"
#include "flow/cli/command_line.hpp"
#include "flow/flow_state.hpp"
#include "flow/key_bindings.hpp"

namespace kuimaru::flow {
namespace {

using console::Language;

// What tells the parts of the help apart, in each of its languages.
struct HelpLanguage {
  Language language;
  const char* name;
  const char* options;      // the heading of the options
  const char* keys;         // the heading of the keys, its start
  const char* environment;  // the heading of the variables
  const char* states;       // what begins the list of the script's states
  const char* states_end;   // what ends it
  const char* range;        // a number option's range: its lowest and highest
  const char* key_caps;     // the words for the key caps along the bottom of the screen
};

constexpr HelpLanguage english{
    Language::English, "English", "Options:",          "Keys",    "Environment:",
    "The states are ", ";",       R"((\d+) to (\d+))", "key caps"};
constexpr HelpLanguage japanese{Language::Japanese, "Japanese", "オプション:", "キー",
                                "環境変数:",        "状態は ",  "です",        R"((\d+)～(\d+))",
                                "キーキャップ"};

std::string help_in(Language language) {
  console::set_message_language(language);
  std::string text = help_text();
  console::set_message_language(Language::English);
  return text;
}

std::vector<std::string> help_lines(Language language) {
  std::istringstream text(help_in(language));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The columns a line takes on a terminal: two for a full-width character.
std::size_t columns(const std::string& line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < line.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6);
    width += wide ? 2 : 1;
    i += static_cast<std::size_t>(length);
  }
  return width;
}

// The lines from the one that starts with `heading` to the next empty line.
std::vector<std::string> help_section(Language language, const std::string& heading) {
  std::vector<std::string> section;
  bool inside = false;
  for (const auto& line : help_lines(language)) {
    if (line.starts_with(heading)) inside = true;
    if (inside && line.empty()) break;
    if (inside) section.push_back(line);
  }
  return section;
}

// A table of the help in its order: "  <tag>  <text>" lines, or a tag alone on its line, each
// continued by the more deeply indented lines below it.
std::vector<std::pair<std::string, std::string>> help_rows(Language language,
                                                           const std::string& heading) {
  static const std::regex row(R"(^  (\S+(?: \S+)*)(?:  +(\S.*))?$)");
  static const std::regex continued(R"(^ {6,}(\S.*)$)");
  std::vector<std::pair<std::string, std::string>> rows;
  bool in_row = false;
  for (const auto& line : help_section(language, heading)) {
    std::smatch match;
    if (std::regex_match(line, match, continued) && in_row) {
      rows.back().second += (rows.back().second.empty() ? "" : " ") + match[1].str();
    } else if (std::regex_match(line, match, row)) {
      rows.emplace_back(match[1], match[2]);
      in_row = true;
    } else {
      in_row = false;
    }
  }
  return rows;
}

std::map<std::string, std::string> help_table(Language language, const std::string& heading) {
  const auto rows = help_rows(language, heading);
  return {rows.begin(), rows.end()};
}

std::string option_line(const HelpLanguage& help, const std::string& name) {
  for (const auto& [tag, text] : help_table(help.language, help.options)) {
    if (tag == name || tag.starts_with(name + " ")) return text;
  }
  return "";
}

class Help : public ::testing::TestWithParam<HelpLanguage> {};

INSTANTIATE_TEST_SUITE_P(InEachLanguage, Help, ::testing::Values(english, japanese),
                         [](const auto& info) { return std::string(info.param.name); });

// English in plain ASCII; every language without control characters, in 80 columns.
TEST_P(Help, ReadsInEightyColumnsOfPlainText) {
  for (const auto& line : help_lines(GetParam().language)) {
    EXPECT_LE(columns(line), 80u) << line;
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= ' ' && byte != 0x7F) << line;
      if (GetParam().language == Language::English) {
        EXPECT_LT(byte, 0x7F) << line;
      }
    }
  }
}

TEST_P(Help, ListsEveryOptionInTheOrderOfTheOptions) {
  static const std::regex option_row(R"(^  ((?:-[A-Za-z], )?--[a-z-]+))");
  static const std::regex option_word(R"(-[A-Za-z]|--[a-z-]+)");
  std::vector<std::string> listed;
  for (const auto& line : help_section(GetParam().language, GetParam().options)) {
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
// accepted, the numbers just outside them refused with that range, as the language writes it.
TEST_P(Help, StatesTheRangeOfEveryNumberOption) {
  const std::regex range(GetParam().range);
  for (const std::string option : {"--scale", "--pause-unit-ms"}) {
    const std::string text = option_line(GetParam(), option);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, range)) << option << ": " << text;
    const long low = std::stol(match[1]);
    const long high = std::stol(match[2]);
    for (const long accepted : {low, high}) {
      EXPECT_NO_THROW(parse_command_line({option, std::to_string(accepted)}))
          << option << " " << accepted;
    }
    console::set_message_language(GetParam().language);
    for (const long refused : {low - 1, high + 1}) {
      try {
        parse_command_line({option, std::to_string(refused)});
        ADD_FAILURE() << option << " " << refused << " is taken";
      } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find("(" + match.str()), std::string::npos)
            << error.what();
      }
    }
    console::set_message_language(Language::English);
  }
}

TEST_P(Help, NamesEveryStateThatUntilTakesWithItsNumbers) {
  const std::string help = help_in(GetParam().language);
  const auto start = help.find(GetParam().states);
  ASSERT_NE(start, std::string::npos) << help;
  const auto first = start + std::string_view(GetParam().states).size();
  const std::string states_text =
      help.substr(first, help.find(GetParam().states_end, first) - first);
  static const std::regex state(R"(([A-Za-z]+)((?: <[a-z]+>)*))");
  std::vector<Stage> named;
  for (std::sregex_iterator item(states_text.begin(), states_text.end(), state), end; item != end;
       ++item) {
    const auto stage = stage_named((*item)[1]);
    if (!stage && GetParam().language == Language::English && (*item)[1] == "and") continue;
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
  const auto keys = help_table(Language::English, "Keys");
  const std::vector<std::string> categories{"traverse", "intersection", "inverse", "miscellaneous"};
  ASSERT_TRUE(keys.contains("main menu")) << help_in(Language::English);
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
    // A category without entries of its own has its row too, saying that every key goes back.
    EXPECT_TRUE(keys.contains(category)) << category;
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
  ASSERT_TRUE(keys.contains("in a category")) << help_in(Language::English);
  EXPECT_TRUE(keys.at("in a category").starts_with("F5, and every other entry's key: back"))
      << keys.at("in a category");
  EXPECT_NE(help_section(Language::English, "Keys")[0].find("Alt+F4"), std::string::npos)
      << help_in(Language::English);
}

// Where the keys are that a laptop or a tablet lacks: the fullscreen keys have their row, and
// the note under the table says that Fn gives F1 to F5 and that the key caps can be clicked.
// Where a failed start's reason goes on Windows is named.
TEST_P(Help, TellsWhereTheKeysAreAndWhereTheReasonOfAFailedStartGoes) {
  const auto keys = help_table(GetParam().language, GetParam().keys);
  EXPECT_TRUE(keys.contains("F11, Alt+Enter")) << help_in(GetParam().language);
  std::string note;
  for (const auto& line : help_section(GetParam().language, GetParam().keys)) {
    if (!line.starts_with(" ")) note += line;
  }
  EXPECT_NE(note.find("Fn"), std::string::npos) << note;
  EXPECT_NE(note.find(GetParam().key_caps), std::string::npos) << note;
  std::string starting_the_program;
  for (const auto& line : help_section(GetParam().language, "KAZEMIRO.exe:"))
    starting_the_program += line;
  EXPECT_NE(starting_the_program.find(R"(%LOCALAPPDATA%\kuimaru\kuimaru.log)"), std::string::npos)
      << starting_the_program;
}

// Every translation's keys table has the English table's rows, in its order, each naming the
// same keys.
TEST(Help, EveryLanguageNamesTheSameKeysRowByRow) {
  static const std::regex key(R"(F\d+|Esc|Alt\+[A-Za-z0-9]+|Fn)");
  const auto keys_of = [](const std::pair<std::string, std::string>& row) {
    const std::string text = row.first + " " + row.second;
    std::vector<std::string> named;
    for (std::sregex_iterator found(text.begin(), text.end(), key), end; found != end; ++found)
      named.push_back(found->str());
    return named;
  };
  const auto english_rows = help_rows(Language::English, english.keys);
  const auto japanese_rows = help_rows(Language::Japanese, japanese.keys);
  ASSERT_EQ(japanese_rows.size(), english_rows.size());
  for (std::size_t i = 0; i < english_rows.size(); ++i)
    EXPECT_EQ(keys_of(japanese_rows[i]), keys_of(english_rows[i])) << japanese_rows[i].first;
}

// The tables of options, keys and variables keep their second column in one line: a tag too
// long for it stands on a line of its own.
TEST_P(Help, EveryTableKeepsItsTextInOneColumn) {
  static const std::regex tagged(R"(^  (\S+(?: \S+)*)( +)(\S.*)$)");
  constexpr std::size_t text_column = 24;
  for (const std::string heading : {GetParam().options, GetParam().keys, GetParam().environment}) {
    const auto section = help_section(GetParam().language, heading);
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
      EXPECT_EQ(columns(line.substr(0, static_cast<std::size_t>(match.position(3)))), text_column)
          << heading << ": " << line;
    }
  }
}

// Every variable that kuimaru reads from the environment has its row.
TEST_P(Help, NamesEveryVariableOfTheEnvironment) {
  const auto variables = help_table(GetParam().language, GetParam().environment);
  for (const char* name : {"KUIMARU_FULLSCREEN", "KUIMARU_AREA_PROGRAM", "PATH"})
    EXPECT_TRUE(variables.contains(name)) << name;
  const auto section = help_section(GetParam().language, GetParam().environment);
  EXPECT_NE(std::find(section.begin(), section.end(), "  LC_ALL, LC_MESSAGES, LANG"),
            section.end());
  EXPECT_NE(option_line(GetParam(), "--fullscreen").find("KUIMARU_FULLSCREEN=1"),
            std::string::npos);
  EXPECT_NE(option_line(GetParam(), "--area-program").find("KAZEMIRO.exe"), std::string::npos);
}

}  // namespace
}  // namespace kuimaru::flow
