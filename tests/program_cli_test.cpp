// The kuimaru executable: its options, its exit codes and its messages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "console/screen.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

using testing::run_kuimaru;

int lines_in(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, HelpAndVersion) {
  const auto help = run_kuimaru("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: kuimaru")) << help.out;
  const auto version = run_kuimaru("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "kuimaru 1.0.0\n");
}

TEST(CommandLine, UsageErrorsGiveOneLineAndExit2) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"--bogus", "kuimaru: unknown option \"--bogus\""},
      {"--headless --script", "kuimaru: option --script needs a value"},
      {"--scale 0", "kuimaru: option --scale: the factor must be 1 to 16"},
      {"--scale two", "kuimaru: option --scale: \"two\" is not a number"},
      {"--pause-unit-ms -5", "kuimaru: option --pause-unit-ms: the unit must be 0 to 60000"},
      {"--headless --script /nonexistent/script", "kuimaru: cannot read the script"},
      {"--headless --trace /nonexistent/folder/trace", "kuimaru: cannot write the trace"},
  };
  for (const auto& c : cases) {
    const auto outcome = run_kuimaru(c.arguments);
    EXPECT_EQ(outcome.exit_code, 2) << c.arguments;
    EXPECT_TRUE(outcome.err.starts_with(c.message)) << c.arguments << ": " << outcome.err;
    EXPECT_EQ(lines_in(outcome.err), 1) << c.arguments;
  }
}

TEST(CommandLine, ABadScriptLineIsNamedAndNothingRuns) {
  const auto outcome =
      run_kuimaru("--headless --script - --trace -", "until MainMenuWaiting\npress F9\n");
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "kuimaru: standard input: script line 2: press takes one of F1 to F5\n");
  EXPECT_EQ(outcome.out, "");
}

TEST(CommandLine, HeadlessWithoutAScriptRunsToTheMainMenu) {
  const auto outcome = run_kuimaru("--headless --trace - --trace-time");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  std::istringstream lines(outcome.out);
  std::string line, last;
  const std::regex timed(R"(\[\d+\] .+)");
  while (std::getline(lines, line)) {
    EXPECT_TRUE(std::regex_match(line, timed)) << line;
    last = line;
  }
  EXPECT_TRUE(last.ends_with("] state MainMenuWaiting")) << last;
}

TEST(CommandLine, WithoutADisplayTheWindowCannotOpen) {
  const auto outcome = run_kuimaru("", "", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(outcome.err.starts_with("kuimaru: cannot open a window: ")) << outcome.err;
  EXPECT_NE(outcome.err.find("--headless"), std::string::npos);
  EXPECT_EQ(lines_in(outcome.err), 1);
}

TEST(CommandLine, AScriptUsedUpEndsTheHeadlessRun) {
  const auto folder = testing::fresh_folder("cli-shot");
  const auto shot = folder / "menu.png";
  const auto outcome =
      run_kuimaru("--headless --script -", "until MainMenuWaiting\nshot " + shot.string() + "\n");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(console::read_png(shot).width, 640);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
