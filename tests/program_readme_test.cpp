// The README's command examples do what the README says they do. Each example is a fenced
// block of shell that runs kuimaru, followed by a comment of the form
//   <!-- example: <claim>; <claim>... -->
// whose claims are checked once the block has run in a folder of its own, with
// build/release/flow/kuimaru and kuimaru on PATH both standing for this build's program:
//   picture <file> is <image in the source tree>   the same pixels
//   last line of <file> is "<text>"
//   <folder> holds <n> pictures                    n PNGs of 640 x 432, named <frame>-<ms>.png

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/message.hpp"
#include "console/screen.hpp"
#include "flow/cli/command_line.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

const std::filesystem::path source_dir = KUIMARU_SOURCE_DIR;

struct Example {
  int line;  // of the README, where the block starts
  std::string commands;
  std::vector<std::string> claims;
};

std::vector<std::string> readme_lines() {
  std::ifstream readme(source_dir / "README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(readme, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> split_claims(const std::string& text) {
  std::vector<std::string> claims;
  std::istringstream parts(text);
  for (std::string claim; std::getline(parts, claim, ';');) {
    claim = std::regex_replace(claim, std::regex(R"(^\s+|\s+$)"), "");
    if (!claim.empty()) claims.push_back(claim);
  }
  return claims;
}

// Every fenced shell block that runs kuimaru, with the claims of the comment after it.
std::vector<Example> readme_examples() {
  static const std::regex runs_kuimaru(R"((^\s*|[|;&(]\s*)(build/release/flow/)?kuimaru(\s|$))");
  static const std::regex claims_comment(R"(^<!-- example: (.*) -->$)");
  const std::vector<std::string> lines = readme_lines();
  std::vector<Example> examples;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "```sh") continue;
    Example example{static_cast<int>(i + 1), "", {}};
    for (++i; i < lines.size() && lines[i] != "```"; ++i) example.commands += lines[i] + "\n";
    bool runs = false;
    std::istringstream commands(example.commands);
    for (std::string line; std::getline(commands, line);)
      runs = runs || std::regex_search(line, runs_kuimaru);
    if (!runs) continue;
    std::smatch match;
    if (i + 1 < lines.size() && std::regex_match(lines[i + 1], match, claims_comment))
      example.claims = split_claims(match[1]);
    examples.push_back(example);
  }
  return examples;
}

// Each check of a claim gives an empty text when it holds, else what is wrong.
std::string pictures_differ(const std::filesystem::path& made_file,
                            const std::filesystem::path& shown_file) {
  const auto made = console::read_png(made_file);
  const auto shown = console::read_png(shown_file);
  if (made.width != shown.width || made.height != shown.height) return "another size";
  const auto differ =
      std::inner_product(made.pixels.begin(), made.pixels.end(), shown.pixels.begin(),
                         std::size_t{0}, std::plus<>(), std::not_equal_to<>());
  return differ == 0 ? "" : std::to_string(differ) + " pixels differ";
}

std::string last_line_differs(const std::filesystem::path& file, const std::string& expected) {
  std::ifstream text(file);
  std::string line, last;
  while (std::getline(text, line)) last = line;
  return last == expected ? "" : "its last line is \"" + last + "\"";
}

std::string frames_differ(const std::filesystem::path& folder, int expected) {
  static const std::regex frame_name(R"(\d+-\d+\.png)");
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, frame_name)) return "it holds " + name;
    if (console::read_png(entry.path()).width != 640) return name + " is not 640 wide";
    ++pictures;
  }
  return pictures == expected ? "" : "it holds " + std::to_string(pictures);
}

std::string broken(const std::string& claim, const std::filesystem::path& folder) {
  static const std::regex same_picture(R"(^picture (\S+) is (\S+)$)");
  static const std::regex last_line(R"re(^last line of (\S+) is "(.*)"$)re");
  static const std::regex frames(R"(^(\S+) holds (\d+) pictures$)");
  std::smatch match;
  try {
    if (std::regex_match(claim, match, same_picture))
      return pictures_differ(folder / match[1].str(), source_dir / match[2].str());
    if (std::regex_match(claim, match, last_line))
      return last_line_differs(folder / match[1].str(), match[2]);
    if (std::regex_match(claim, match, frames))
      return frames_differ(folder / match[1].str(), std::stoi(match[2]));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "a claim the test does not know";
}

// The README's list of the options is the one of --help, line for line.
TEST(Readme, ListsTheOptionsAsHelpDoes) {
  console::set_message_language(console::Language::English);
  std::istringstream help(flow::help_text());
  std::vector<std::string> help_options;
  bool inside = false;
  for (std::string line; std::getline(help, line);) {
    if (inside && line.empty()) break;
    if (inside) help_options.push_back(line);
    inside = inside || line == "Options:";
  }
  const auto lines = readme_lines();
  const auto marker =
      std::find(lines.begin(), lines.end(), "<!-- the options, as kuimaru --help lists them -->");
  ASSERT_NE(marker, lines.end());
  ASSERT_LT(marker + 1, lines.end());
  EXPECT_EQ(*(marker + 1), "```text");
  const auto end = std::find(marker + 1, lines.end(), "```");
  EXPECT_EQ(std::vector<std::string>(marker + 2, end), help_options);
}

TEST(Readme, HasCommandExamples) {
  EXPECT_GE(readme_examples().size(), 3u);
}

TEST(Readme, EveryCommandExampleDoesWhatItSays) {
  for (const auto& example : readme_examples()) {
    SCOPED_TRACE("README.md:" + std::to_string(example.line) + "\n" + example.commands);
    EXPECT_FALSE(example.claims.empty()) << "an example with no <!-- example: ... --> after it";
    const auto folder = testing::fresh_folder("readme-" + std::to_string(example.line));
    std::filesystem::create_directories(folder / "build/release/flow");
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_symlink(testing::kuimaru_executable(),
                                    folder / "build/release/flow/kuimaru");
    std::filesystem::create_symlink(testing::kuimaru_executable(), folder / "bin/kuimaru");
    std::ofstream(folder / "example.sh") << example.commands;
    const std::string run = "cd '" + folder.string() + "' && PATH='" + folder.string() +
                            "/bin':\"$PATH\" sh -e example.sh </dev/null >out 2>err";
    const int status = std::system(run.c_str());
    EXPECT_EQ(status, 0) << testing::file_text(folder / "err");
    EXPECT_EQ(testing::file_text(folder / "err"), "");
    for (const auto& claim : example.claims) EXPECT_EQ(broken(claim, folder), "") << claim;
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace kuimaru
