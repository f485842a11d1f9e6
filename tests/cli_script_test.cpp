// Scripts: their lines, their errors, and how each command drives the flow.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <variant>

#include "console/screen.hpp"
#include "flow/cli/script.hpp"
#include "tests/support/flow_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

using flow::ScriptCommand;
using flow::ScriptError;
using testing::FlowRun;

// Keeps NUL bytes in the text, which the tests on NULs and overlong lines rely on. Nothing runs
// here: a bad line anywhere throws ScriptError out of this call, and no commands come back.
std::vector<ScriptCommand> parse(const std::string& text) {
  std::istringstream in(text);
  return flow::parse_script(in);
}

// Catches ScriptError alone; any other exception escapes and fails the test. An action that does
// not throw gives "no error", so a missing error shows up as a mismatch with the expected message.
std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const ScriptError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ScriptParsing, BadLinesAreNamedByTheirNumber) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"fly away", "unknown command \"fly\""},
      {"until Nowhere", "no state \"Nowhere\""},
      {"until Halted 3", "Halted takes 0 number(s)"},
      {"until CategoryWaiting 2 1", "CategoryWaiting takes 1 number(s)"},
      {"until EntryRunning one", "\"one\" is not a category or entry number"},
      {"steps many", "steps takes one whole number"},
      {"steps 3 4", "steps takes one whole number"},
      {"steps -1", "steps takes one whole number"},
      {"press F6", "press takes one of F1 to F5"},
      {"press f1", "press takes one of F1 to F5"},
      {"press F1 F2", "press takes one of F1 to F5"},
      {"after nothing quoted", "after takes a quoted trace line"},
      {"after \"stop\" and more", "text after the quoted trace line"},
      {"shot", "shot takes a file name"},
      {"until CategoryWaiting 0", "there is no category 0 (1 to 4)"},
      {"until CategoryTransition 5", "there is no category 5 (1 to 4)"},
      {"until EntryRunning 2 0", "category 2 has no entry 0 (1 to 4)"},
      {"until EntryRunning 4 8", "category 4 has no entry 8 (1 to 2)"},
      {"until EntryRunning 1 1", "no key of category 1 runs entry 1"},
      {"until EntryRunning 3", "no key of category 3 runs an entry"},
      {"steps 1000001", "steps takes at most 1000000"},
      {"un\x02known", "unknown command \"un\\x02known\""},
      {"\xEF\xBB\xBFsteps 1", "unknown command \"\xEF\xBB\xBFsteps\""},
  };
  for (const auto& c : cases) {
    const std::string script = "# a comment\n\nsteps 1\n" + std::string(c.line) + "\n";
    EXPECT_EQ(error_of([&] { parse(script); }), std::string("script line 4: ") + c.message)
        << c.line;
  }
}

// A bad word is quoted cut after 60 bytes, never inside a character, and its control bytes
// are spelled out.
TEST(ScriptParsing, AQuotedWordIsCutToAReadableLength) {
  struct Case {
    std::string word;
    std::string shown;
  };
  const std::string a59(59, 'a');
  // The limit counts the bytes of the word as written, not as shown. After 59 letters, 杭 begins at
  // the 60th byte and is kept whole although it ends at the 62nd; 丸 is dropped. The byte 01 is the
  // 60th, so its four-character spelling appears in full and only the "b" is cut. That "b" is a
  // separate literal because "\x01b" would read as one longer hex escape.
  const Case cases[] = {
      {std::string(60, 'a'), std::string(60, 'a')},
      {std::string(61, 'a'), std::string(60, 'a') + "…"},
      {a59 + "杭丸", a59 + "杭…"},
      {a59 + "\x01" + "b", a59 + "\\x01…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { parse(c.word + "\n"); }),
              "script line 1: unknown command \"" + c.shown + "\"")
        << c.word;
  }
}

TEST(ScriptParsing, ALineHasALengthLimit) {
  // Four blanks short of the limit. "press F1" has 8 characters, so with substr(4) the line holds
  // 8 + 4088 = 4096 bytes and just fits; with all the blanks it holds 4100 and is refused.
  const std::string longest(flow::script_line_limit - 4, ' ');
  EXPECT_EQ(parse("steps 1\npress F1" + longest.substr(4) + "\n").size(), 2u);
  EXPECT_EQ(error_of([&] { parse("steps 1\npress F1" + longest + "\n"); }),
            "script line 2: the line is longer than 4096 bytes");
  // With no line end at all the reading stops at the limit all the same.
  EXPECT_EQ(error_of([&] { parse(std::string(100'000, '\0')); }),
            "script line 1: the line is longer than 4096 bytes");
}

TEST(ScriptParsing, AByteOrderMarkAtTheStartIsSkipped) {
  // Both lines end in CR LF, so this also checks that the carriage return does not stick to the
  // last word: "F2\r" would not be a key name.
  const auto commands = parse("\xEF\xBB\xBFuntil MainMenuWaiting\r\npress F2\r\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(std::get<flow::UntilCommand>(commands[0]).target,
            (flow::FlowState{flow::Stage::MainMenuWaiting, 0, 0}));
  EXPECT_EQ(std::get<flow::PressCommand>(commands[1]).key, 2);
}

TEST(ScriptParsing, AShotNameWithANulByteIsRefused) {
  // The explicit length of 13 carries the text past the NUL. Without it the string would end at
  // "shot a", which is a valid command.
  const std::string script("shot a\0b.png\n", 13);
  EXPECT_EQ(error_of([&] { parse(script); }), "script line 1: the file name has a NUL byte");
}

TEST(ScriptParsing, CommandsCommentsAndQuotedLines) {
  const auto commands = parse(
      "until CategoryWaiting 2   # the intersection menu\n"
      "until EntryRunning 1 4\n"
      "until MainMenuWaiting\n"
      "steps 12 # twelve\n"
      "after \"print 7 22 1 0 \"#1\"\"   # quoted\n"
      "press F5\n"
      "shot out/menu 1.png\n");
  ASSERT_EQ(commands.size(), 7u);
  // std::get throws if the command is of another kind, so a wrongly parsed line fails the test
  // here too.
  const auto target = [&](std::size_t i) {
    return std::get<flow::UntilCommand>(commands[i]).target;
  };
  EXPECT_EQ(target(0), (flow::FlowState{flow::Stage::CategoryWaiting, 2, 0}));
  EXPECT_EQ(target(1), (flow::FlowState{flow::Stage::EntryRunning, 1, 4}));
  EXPECT_EQ(target(2), (flow::FlowState{flow::Stage::MainMenuWaiting, 0, 0}));
  EXPECT_EQ(std::get<flow::StepsCommand>(commands[3]).count, 12u);
  EXPECT_EQ(std::get<flow::AfterCommand>(commands[4]).step_line, "print 7 22 1 0 \"#1\"");
  EXPECT_EQ(std::get<flow::PressCommand>(commands[5]).key, 5);
  EXPECT_EQ(std::get<flow::ShotCommand>(commands[6]).file, "out/menu 1.png");
  EXPECT_EQ(flow::line_of(commands[6]).number, 7);
  EXPECT_EQ(flow::line_of(commands[6]).text, "shot out/menu 1.png");
}

// An `until` ends at its state with the numbers it gives, any category or entry where it
// gives none.
TEST(ScriptParsing, AnUntilIsReachedByItsStateWithTheNumbersItGives) {
  using flow::Stage;
  struct Case {
    const char* line;
    flow::FlowState entered;
    bool reached;
  };
  // Each number given must match: "1 4" is not reached by entry 3 of category 1, nor by entry 4 of
  // category 2. The stage must match as well, so the transition into category 2 does not count as
  // waiting in it.
  const Case cases[] = {
      {"until EntryRunning 1 4", {Stage::EntryRunning, 1, 4}, true},
      {"until EntryRunning 1 4", {Stage::EntryRunning, 1, 3}, false},
      {"until EntryRunning 1 4", {Stage::EntryRunning, 2, 4}, false},
      {"until EntryRunning 4 1", {Stage::EntryRunning, 4, 2}, false},
      {"until EntryRunning 1", {Stage::EntryRunning, 1, 3}, true},
      {"until EntryRunning", {Stage::EntryRunning, 2, 4}, true},
      {"until CategoryWaiting 2", {Stage::CategoryWaiting, 2, 0}, true},
      {"until CategoryWaiting 2", {Stage::CategoryWaiting, 3, 0}, false},
      {"until CategoryWaiting 2", {Stage::CategoryTransition, 2, 0}, false},
      {"until CategoryWaiting", {Stage::CategoryWaiting, 4, 0}, true},
      {"until Halted", {Stage::Halted, 0, 0}, true},
      {"until Halted", {Stage::Launched, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const auto commands = parse(std::string(c.line) + "\n");
    ASSERT_EQ(commands.size(), 1u) << c.line;
    EXPECT_EQ(std::get<flow::UntilCommand>(commands[0]).reached_by(c.entered), c.reached)
        << c.line << ", entering " << flow::to_string(c.entered);
  }
}

// A '#' starts a comment at the start of a line or after a blank, outside quotes; anywhere
// else it is part of the word.
TEST(ScriptParsing, ACommentStartsOnlyAtALineStartOrAfterABlank) {
  struct Case {
    const char* line;
    const char* read;  // the shot's file or the awaited trace line; "": the line is refused
  };
  // The refused lines fail for different reasons: "shot #1.png" loses its file name to the
  // comment, a '#' right after the closing quote is stray text, and "12#twelve" is not a whole
  // number. Quotes inside a comment do not extend the quoted trace line before it.
  const Case cases[] = {
      {"shot take#1.png", "take#1.png"},
      {"shot take#1.png # the first take", "take#1.png"},
      {"shot take.png\t#\ttab", "take.png"},
      {"shot #1.png", ""},
      {"after \"wait 10\" # wait for \"it\"", "wait 10"},
      {"after \"wait 10\"# no blank before", ""},
      {"after \"print 7 22 1 0 \"#1 #2\"\" # quoted", "print 7 22 1 0 \"#1 #2\""},
      {"after \"wait 10\" # \"\r", "wait 10"},
      {"steps 12#twelve", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string script = std::string(c.line) + "\n";
    // An empty expectation marks a refused line. Only the start of the message is compared, since
    // the reasons differ from case to case.
    if (*c.read == '\0') {
      EXPECT_TRUE(error_of([&] { parse(script); }).starts_with("script line 1: "));
      continue;
    }
    const auto commands = parse(script);
    ASSERT_EQ(commands.size(), 1u);
    const auto& command = commands[0];
    const auto* shot = std::get_if<flow::ShotCommand>(&command);
    EXPECT_EQ(shot ? shot->file.string() : std::get<flow::AfterCommand>(command).step_line, c.read);
  }
  EXPECT_TRUE(parse("# only a comment\n   # and another\n").empty());
}

TEST(ScriptRunning, StepsCountsStepsOnlyAndAfterStopsRightAfterItsStep) {
  // One FlowRun takes all three scripts: each run goes on where the last one stopped, and lines()
  // keeps growing.
  FlowRun run;
  run.run("after \"key on F2 category 2\"\n");
  EXPECT_EQ(run.lines().back(), "key on F2 category 2");
  run.run("steps 2\n");
  auto lines = run.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "key on F3 category 3");
  EXPECT_EQ(lines.back(), "key on F4 category 4");
  // The state that follows is entered on the way to the next step, which is no step itself.
  run.run("steps 1\n");
  // "steps 1" added two trace lines, the state entered and then the step performed, so the state
  // is the last but one.
  lines = run.lines();
  EXPECT_EQ(lines[lines.size() - 2], "state MainMenuWaiting");
}

TEST(ScriptRunning, UntilAStateInACategoryOfAnyNumber) {
  FlowRun run;
  run.run("until MainMenuWaiting\npress F3\nuntil CategoryWaiting\n");
  // The script names no category after "until CategoryWaiting"; the 3 comes from the F3 pressed at
  // the main menu.
  EXPECT_EQ(run.flow().state(), (flow::FlowState{flow::Stage::CategoryWaiting, 3, 0}));
}

TEST(ScriptRunning, CommandsThatCannotGoOnAreErrorsNamingTheirLine) {
  // Up to the category menu's wait, its prompt printed.
  const std::string to_category = "until MainMenuWaiting\n" + testing::into_category_prompted(1);
  const std::string to_halt = to_category + "press F4\nuntil Halted\n";
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {to_category + "steps 1\n", "script line 5: steps 1: the flow waits for a key"},
      {to_category + "until MainMenuWaiting\n",
       "script line 5: until MainMenuWaiting: the flow waits for a key"},
      {to_halt + "steps 1\n", "script line 7: steps 1: the program has halted"},
      {to_halt + "until MainMenuWaiting\n",
       "script line 7: until MainMenuWaiting: the program halted first"},
      {to_halt + "after \"stop\"\n", "script line 7: after \"stop\": the program halted first"},
      {"until CategoryWaiting\n",
       "script line 1: until CategoryWaiting: not reached in 1000000 steps"},
  };
  for (const auto& c : cases) {
    // A fresh flow for each case, since a halted one cannot go on to the next script.
    FlowRun run;
    EXPECT_EQ(error_of([&] { run.run(c.script); }), c.message) << c.script;
  }
}

// Every command that performs steps gives up at the same bound, with the same message.
TEST(ScriptRunning, EveryWaitingCommandHasTheSameBound) {
  constexpr std::uint64_t limit = 500;
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"until CategoryWaiting", "script line 1: until CategoryWaiting: not reached in 500 steps"},
      {"after \"\"", "script line 1: after \"\": not reached in 500 steps"},
      {"after \"key on F9 category 9\"",
       "script line 1: after \"key on F9 category 9\": not reached in 500 steps"},
      {"after \"\xFF\xFE\"", "script line 1: after \"\xFF\xFE\": not reached in 500 steps"},
  };
  for (const auto& c : cases) {
    FlowRun run;
    run.run("until MainMenuWaiting\n");
    // Parsed outside error_of, so a parsing error would escape the test and not pass for the error
    // of the run.
    const auto commands = parse(std::string(c.line) + "\n");
    EXPECT_EQ(error_of([&] { flow::run_script(commands, run.flow(), run.console(), limit); }),
              c.message)
        << c.line;
  }
  // Within the bound they do not give up: the steps of the twinkle go on and on.
  FlowRun run;
  run.run("until MainMenuWaiting\n");
  // Exactly the limit: 500 steps are still allowed, and the script ends with its commands used up.
  const auto within = parse("steps 500\n");
  EXPECT_EQ(flow::run_script(within, run.flow(), run.console(), limit), flow::ScriptEnd::UsedUp);
}

TEST(ScriptRunning, AShotStillWorksAfterTheHalt) {
  const auto folder = testing::fresh_folder("halt-shot");
  FlowRun run;
  // A shot performs no step, so the halt that makes "steps" and "until" fail does not stop it. The
  // path goes into the script unquoted; a '#' after a blank in it would start a comment.
  run.run(
      "until MainMenuWaiting\npress F2\nuntil CategoryWaiting 2\npress F4\nuntil Halted\n"
      "shot " +
      (folder / "closing.png").string() + "\n");
  const console::Image shot = console::read_png(folder / "closing.png");
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 432);
  std::filesystem::remove_all(folder);
}

TEST(ScriptRunning, AShotThatCannotBeWrittenIsAnError) {
  FlowRun run;
  // The folder must not exist for the write to fail. Only the line prefix is compared; the rest of
  // the message is left open.
  EXPECT_TRUE(error_of([&] {
                run.run("shot /nonexistent-folder/x.png\n");
              }).starts_with("script line 1: "));
}

}  // namespace
}  // namespace kuimaru
