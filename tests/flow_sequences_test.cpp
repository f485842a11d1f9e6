// The program flow's sequences: the start, the main menu, opening a category, running an
// entry, returning; each as the trace shows it, against the pictures it calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "category/category_transition.hpp"
#include "category/entry_actions.hpp"
#include "console/composition.hpp"
#include "console/operation_text.hpp"
#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"
#include "opening/opening_screens.hpp"
#include "tests/support/flow_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

using Lines = std::vector<std::string>;
using testing::FlowRun;

// The trace lines a picture's operations give; a text's line depends on the console state
// it is printed in, so only its text is compared.
void expect_operations(const Lines& lines, std::size_t first, const console::Operations& ops,
                       const std::string& what) {
  // Guards the indexing below. The ASSERT leaves this helper alone, so the calling test goes on
  // with its next check.
  ASSERT_LE(first + ops.size(), lines.size()) << what;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const std::string& line = lines[first + i];
    if (const auto* print = std::get_if<console::Print>(&ops[i])) {
      // The middle of the line, which varies with the console state, is left unchecked. The space
      // before the opening quote ties the match to the whole quoted text, so a longer text with
      // the same ending does not pass.
      EXPECT_TRUE(line.starts_with("print ") &&
                  line.ends_with(" \"" + std::string(print->text) + "\""))
          << what << " step " << i << ": " << line;
    } else {
      EXPECT_EQ(line, console::describe(ops[i], {})) << what << " step " << i;
    }
  }
}

// The result counts from the start of the trace even when the search begins at `from`, so it can
// be used directly as an index into `lines`. A missing line fails the test and gives the size of
// the trace.
std::size_t index_of(const Lines& lines, const std::string& line, std::size_t from = 0) {
  auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), line);
  EXPECT_NE(found, lines.end()) << "no line \"" << line << "\"";
  return static_cast<std::size_t>(found - lines.begin());
}

// Follows the trace by position from its first line to the third twinkle cycle. Each part must
// begin right where the one before it ended, so an extra line anywhere between them fails the test
// as much as a missing one.
TEST(StartSequence, OpeningThenMainMenuArmedAfterTheLastCapBeforeTheCaptions) {
  FlowRun run;
  // The 200 steps have to cover the key bar's texts and three whole twinkle cycles. If those
  // sequences grow beyond that, the length check in expect_operations fails and this number must
  // grow too.
  run.run("until MainMenuWaiting\nsteps 200\n");
  const Lines lines = run.lines();
  ASSERT_EQ(lines.front(), "state Opening");
  const auto opening = opening::opening_screens();
  expect_operations(lines, 1, opening, "opening");

  const std::size_t drawing = index_of(lines, "state MainMenuDrawing");
  EXPECT_EQ(drawing, 1 + opening.size());
  auto board = menu::menu_board();
  const auto caps = menu::key_bar_caps();
  board.insert(board.end(), caps.begin(), caps.end());
  expect_operations(lines, drawing + 1, board, "board and caps");

  const std::size_t armed = drawing + 1 + board.size();
  // The keys work before the state MainMenuWaiting is entered and before their captions are drawn.
  // Four key lines and the state line make five, so the texts begin at armed + 5.
  EXPECT_EQ(Lines(lines.begin() + armed, lines.begin() + armed + 5),
            (Lines{"key on F1 category 1", "key on F2 category 2", "key on F3 category 3",
                   "key on F4 category 4", "state MainMenuWaiting"}));
  const auto texts = menu::key_bar_texts();
  expect_operations(lines, armed + 5, texts, "key bar texts");
  const auto twinkle = menu::eye_twinkle_cycle();
  for (std::size_t cycle = 0; cycle < 3; ++cycle) {
    // The cycles follow each other without a line between them: cycle 0 begins right after the
    // texts, cycle 2 two cycle lengths later.
    expect_operations(lines, armed + 5 + texts.size() + cycle * twinkle.size(), twinkle, "twinkle");
  }
}

TEST(CategorySequence, TransitionThenKeysOfTheCategoryThenPrompt) {
  struct Case {
    int k;
    // The expected lines in the order F1 to F5. A key without an action gives no line, so category
    // 3 goes from F2 straight to F5.
    Lines armed;
  };
  const Case cases[] = {
      {1,
       {"key on F1 return", "key on F2 return", "key on F3 return", "key on F4 closing",
        "key on F5 return"}},
      {2,
       {"key on F1 return", "key on F2 return", "key on F3 return", "key on F4 closing",
        "key on F5 return"}},
      {3, {"key on F1 return", "key on F2 return", "key on F5 return"}},
      {4, {"key on F1 launch", "key on F2 return", "key on F5 return"}},
  };
  for (const auto& c : cases) {
    FlowRun run;
    const std::string k = std::to_string(c.k);
    run.run("until MainMenuWaiting\n" + testing::into_category_prompted(c.k));
    const Lines lines = run.lines();
    const std::size_t start = index_of(lines, "state CategoryTransition " + k);
    // The state line comes directly after the press, so no step of the twinkle runs between them.
    EXPECT_EQ(lines[start - 1], "press F" + k + " taken");
    const auto transition = category::category_transition(c.k);
    expect_operations(lines, start + 1, transition, "transition " + k);
    const std::size_t disarm = start + 1 + transition.size();
    // The main menu's four keys stay armed throughout the transition and go off only after its
    // last operation. F5 is not among them because the main menu does not arm it.
    EXPECT_EQ(Lines(lines.begin() + disarm, lines.begin() + disarm + 4),
              (Lines{"key off F1", "key off F2", "key off F3", "key off F4"}));
    const std::size_t arm = disarm + 4;
    EXPECT_EQ(Lines(lines.begin() + arm, lines.begin() + arm + c.armed.size()), c.armed);
    // Varies with the number of keys armed: for category 3 the state line is three lines after
    // `arm`, for category 1 five lines.
    const std::size_t waiting = arm + c.armed.size();
    EXPECT_EQ(lines[waiting], "state CategoryWaiting " + k);
    const auto prompt = category::category_prompt(c.k);
    expect_operations(lines, waiting + 1, prompt, "prompt " + k);
    // The category menu waits without drawing anything more.
    EXPECT_EQ(lines.size(), waiting + 1 + prompt.size()) << "category " << k;
    // An empty tail in the trace alone could mean that the script had merely stopped there.
    // Advancing once more shows that the flow has nothing left to do but wait for a key.
    EXPECT_EQ(run.flow().advance(), flow::Next::KeyWait) << "category " << k;
  }
}

// Another category key during a transition starts that transition where the first stopped.
TEST(CategorySequence, AnotherKeyDuringATransitionStartsItsTransitionOverIt) {
  FlowRun run;
  run.run(
      "until MainMenuWaiting\npress F1\nuntil CategoryTransition 1\nsteps 7\npress F3\n"
      "until CategoryWaiting 3\n");
  const Lines lines = run.lines();
  const std::size_t first = index_of(lines, "state CategoryTransition 1");
  const std::size_t second = index_of(lines, "state CategoryTransition 3");
  // The first state line, its seven steps and the press line lie before the second state line.
  // With the first at 100, the steps are 101 to 107, the press 108 and the second state 109.
  EXPECT_EQ(second, first + 1 + 7 + 1);
  EXPECT_EQ(lines[second - 1], "press F3 taken");
  // The keys change at the end of a transition, and the first one was left before it got there. A
  // second "key off F1" would mean that the abandoned sequence had gone on.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "key off F1"), 1);
  EXPECT_EQ(run.flow().bindings().slots(), flow::category_keys(3));
}

// Categories 1 and 2 are the ones whose F4 closes. The flash and the closing screen are compared
// as one list, which leaves no room for a line between them.
TEST(EntrySequence, ClosingEntriesFlashTheirRowThenCloseAndHalt) {
  for (int k : {1, 2}) {
    FlowRun run;
    const std::string name = std::to_string(k);
    const auto shot = testing::fresh_folder("closing_" + name) / "halted.png";
    // The picture is asked for after the halt, so the test also shows that a script can still save
    // the screen of a halted program.
    run.run("until MainMenuWaiting\n" + testing::into_category(k) +
            "press F4\nuntil Halted\nshot " + shot.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(shot));
    const Lines lines = run.lines();
    const std::size_t running = index_of(lines, "state EntryRunning " + name + " 4");
    auto expected = category::row_flash(k, 4);
    const auto closing = category::closing_screen();
    expected.insert(expected.end(), closing.begin(), closing.end());
    expect_operations(lines, running + 1, expected, "closing " + name);
    EXPECT_EQ(lines.back(), "state Halted");
    // The stop is traced before the state changes, so "stop" is the last line but one.
    EXPECT_EQ(lines[lines.size() - 2], "stop");
    EXPECT_TRUE(run.console().state().halted);
    std::filesystem::remove_all(shot.parent_path());
  }
}

TEST(EntrySequence, F5DuringTheFlashReturnsAndTheFlashStops) {
  FlowRun run;
  // F4 is pressed as soon as CategoryWaiting is entered, before the prompt is drawn; the keys are
  // armed by then.
  run.run(
      "until MainMenuWaiting\npress F1\nuntil CategoryWaiting 1\npress F4\n"
      "until EntryRunning 1 4\nsteps 3\npress F5\nuntil MainMenuWaiting\n");
  const Lines lines = run.lines();
  const std::size_t running = index_of(lines, "state EntryRunning 1 4");
  // Three flash steps fill the lines at running + 1 to running + 3. The press comes next, and the
  // return begins without finishing the flash.
  EXPECT_EQ(lines[running + 4], "press F5 taken");
  EXPECT_EQ(lines[running + 5], "state Returning");
  // The trace holds "stop" when a closing entry runs to its end, so its absence shows that the
  // closing screen did not follow after the return.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "stop"), 0);
}

TEST(ReturnSequence, EraseBoxThenAllFiveKeysOffThenTheMainMenuAsOnTheFirstArrival) {
  FlowRun run;
  run.run(
      "until MainMenuWaiting\nsteps 30\npress F3\nuntil CategoryWaiting 3\npress F2\n"
      "until MainMenuWaiting\nsteps 30\n");
  const Lines lines = run.lines();
  const std::size_t returning = index_of(lines, "state Returning");
  // All five keys go off, although category 3 had armed just F1, F2 and F5. The return does not
  // depend on which category it leaves.
  EXPECT_EQ(Lines(lines.begin() + returning, lines.begin() + returning + 8),
            (Lines{"state Returning", "boxf 12 90 450 431 15", "key off F1", "key off F2",
                   "key off F3", "key off F4", "key off F5", "state MainMenuDrawing"}));

  // From the board to 30 steps into the wait, the second arrival repeats the first.
  const std::size_t first = index_of(lines, "state MainMenuDrawing");
  // One past the end of the range: the waiting state's own line and the 30 steps after it make 31.
  const std::size_t first_end = index_of(lines, "state MainMenuWaiting", first) + 31;
  // The eighth of the lines checked above, the second MainMenuDrawing. Searching for that state
  // from the start would find the first arrival again.
  const std::size_t second = returning + 7;
  ASSERT_LE(second + (first_end - first), lines.size());
  EXPECT_EQ(Lines(lines.begin() + first, lines.begin() + first_end),
            Lines(lines.begin() + second, lines.begin() + second + (first_end - first)));
}

// After a return the main menu shows exactly as on its first arrival, but for the last
// character of the category key bar's "F5初期画面", which the main menu's blanks do not reach.
TEST(ReturnSequence, TheMainMenuLooksAsOnTheFirstArrivalButForTheKeyBarLeftOver) {
  // Both screens are taken right after the key bar's last text and before the twinkle's first
  // step, so the animation cannot add differences of its own.
  const std::string texts = std::to_string(menu::key_bar_texts().size());
  for (int k = 1; k <= 4; ++k) {
    FlowRun run;
    run.run("until MainMenuWaiting\nsteps " + texts + "\n");
    const auto first = console::composite(run.console().picture(), run.console().text());
    run.run(testing::into_category_prompted(k) + "press F5\nuntil MainMenuWaiting\nsteps " + texts +
            "\n");
    const auto again = console::composite(run.console().picture(), run.console().text());
    int differing = 0;
    for (int y = 0; y < console::picture_height; ++y) {
      for (int x = 0; x < console::picture_width; ++x) {
        // The composite is one flat array, row after row, so the pixel at x = 2 in row 3 is at
        // three picture widths plus 2.
        const auto i = static_cast<std::size_t>(y * console::picture_width + x);
        if (first[i] == again[i]) continue;
        ++differing;
        EXPECT_TRUE(x >= 424 && x <= 447 && y >= 414)
            << "category " << k << " at " << x << "," << y;
      }
    }
    // The loop alone would also pass if both screens were equal. This demands that the left-over
    // character is really there.
    EXPECT_GT(differing, 0) << "category " << k;
    EXPECT_EQ(run.console().text().row_text(23, 52, 55), "  面") << "category " << k;
  }
}

// Which key caps a click or a touch finds, in each state the screen stands in: the main
// menu's four, a category's five, none in the opening, after the return's erase box or on the
// closing screen; during a transition none that its outlines or erase boxes covered.
TEST(KeyCapsOnTheScreen, AClickFindsTheCapsThatTheScreenShows) {
  using Keys = std::vector<std::optional<int>>;
  // One entry for each cap from F1 to F5, with no value where a click finds no key.
  const Keys none(5, std::nullopt);
  const std::string main_menu = "until MainMenuWaiting\n";
  const std::string category_2 = main_menu + testing::into_category_prompted(2);
  // Stops at the transition's first "wait 10", when F2's cap no longer answers but the other three
  // still do. The sweep case goes on from here to the next "wait 1", by which time none answers.
  const std::string pressed_2 =
      main_menu + "press F2\nuntil CategoryTransition 2\nafter \"wait 10\"\n";
  // clang-format off
  const struct { const char* what; std::string script; Keys keys; } cases[] = {
      {"the opening",             "after \"wait 200\"\n",                             none},
      {"the main menu",           main_menu + "after \"wait 10\"\n",                  {1, 2, 3, 4, std::nullopt}},
      {"F2's cap pressed",        pressed_2,                                           {1, std::nullopt, 3, 4, std::nullopt}},
      {"F2's sweep",              pressed_2 + "after \"wait 1\"\n",                   none},
      {"category 2",              category_2,                                          {1, 2, 3, 4, 5}},
      {"the return's erase box",  category_2 + "press F5\nuntil Returning\nsteps 1\n", none},
      {"the main menu again",     category_2 + "press F5\nuntil MainMenuWaiting\n",   {1, 2, 3, 4, std::nullopt}},
      {"the closing screen",      main_menu + testing::into_category_prompted(1) +
                                  "press F4\nuntil Halted\n",                          none},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FlowRun run;
    run.run(c.script);
    run.console().show();
    for (int i = 0; i < 5; ++i) {
      // Caps are indexed from 0 and keys numbered from 1, so where cap i answers at all, the
      // expected key is i + 1.
      const console::PixelRect cap = menu::key_cap_area(i);
      const console::ScreenPoint middle{(cap.x0 + cap.x1) / 2, (cap.y0 + cap.y1) / 2};
      EXPECT_EQ(run.console().key_at(middle), c.keys[static_cast<std::size_t>(i)]) << "cap " << i;
    }
  }
}

// A fake area program that notes it ran.
std::filesystem::path fake_program(const std::filesystem::path& folder,
                                   const std::filesystem::path& note) {
  // The file must bear the very name that the flow starts, or the launch would not find it. The
  // script writes its argument count into the note, which lets the test see how it was called.
  auto file = folder / category::started_program;
  // The note appears whole: written aside, then renamed.
  testing::write_executable(file, "#!/bin/sh\necho ran \"$#\" > '" + note.string() +
                                      ".part' && mv '" + note.string() + ".part' '" +
                                      note.string() + "'\n");
  return file;
}

TEST(LaunchSequence, TheAreaEntryFlashesItsRowThenStartsTheProgramAndTheRunEnds) {
  const auto folder = testing::fresh_folder("launch");
  const auto note = folder / "note";
  fake_program(folder, note);
  FlowRun run({0, folder, ""});
  const auto end = run.run(
      "until MainMenuWaiting\npress F4\nuntil CategoryWaiting 4\npress F1\n"
      "until Launched\n");
  // The script itself ran out, so it had reached the state Launched that its last command waits
  // for.
  EXPECT_EQ(end, flow::ScriptEnd::UsedUp);
  const Lines lines = run.lines();
  const std::size_t running = index_of(lines, "state EntryRunning 4 1");
  expect_operations(lines, running + 1, category::row_flash(4, 1), "flash");
  EXPECT_EQ(lines[lines.size() - 2], "run \"KAZEMIRO.exe\"");
  EXPECT_EQ(lines.back(), "state Launched");
  // Launched is a final state: advancing again reports it once more and does not go back to the
  // menu.
  EXPECT_EQ(run.flow().advance(), flow::Next::Launched);
  // The program runs beside the test and may be slow to start, so its note is waited for and not
  // expected at once.
  ASSERT_TRUE(testing::wait_for_file(note, std::chrono::seconds(10)));
  std::string text;
  std::getline(std::ifstream(note) >> std::ws, text);
  // The fake program writes its argument count, so this shows that it was started without
  // arguments.
  EXPECT_EQ(text, "ran 0");
  std::filesystem::remove_all(folder);
}

// A start that fails says so and leaves the category menu working, its keys as they were.
TEST(LaunchSequence, AFailedStartIsReportedAndTheCategoryMenuGoesOn) {
  const auto folder = testing::fresh_folder("no-launch");
  // No fake program is written into this fresh folder, which is what makes the start fail.
  FlowRun run({0, folder, folder.string()});
  run.run(
      "until MainMenuWaiting\npress F4\nuntil CategoryWaiting 4\npress F1\n"
      "until EntryRunning 4 1\nuntil CategoryWaiting 4\n");
  const Lines lines = run.lines();
  const std::size_t started = index_of(lines, "run \"KAZEMIRO.exe\"");
  ASSERT_LT(started + 1, lines.size());
  // Just the beginning is compared, as the reason that follows depends on the system.
  EXPECT_TRUE(lines[started + 1].starts_with("run failed: ")) << lines[started + 1];
  expect_operations(lines, started + 2, category::start_failure_notice(), "notice");
  EXPECT_EQ(lines.back(), "state CategoryWaiting 4");
  const std::string errors = run.errors();
  EXPECT_TRUE(errors.starts_with("kuimaru: cannot start KAZEMIRO.exe: ")) << errors;
  // One newline means one line of report, however the reason is worded.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
  // The trace goes from the notice to the waiting state without key lines, so the bindings must
  // have survived the failed start.
  EXPECT_EQ(run.flow().bindings().slots(), flow::category_keys(4));
  EXPECT_EQ(run.flow().advance(), flow::Next::KeyWait);

  // F1 tries again; F2 goes back.
  run.run(
      "press F1\nuntil EntryRunning 4 1\nuntil CategoryWaiting 4\npress F2\n"
      "until MainMenuWaiting\n");
  const Lines again = run.lines();
  // The trace runs on over both scripts, so the two starts are the failed one above and the new
  // attempt. F2 then leads back to the main menu, which shows that the second failure left the
  // keys working as well.
  EXPECT_EQ(std::count(again.begin(), again.end(), "run \"KAZEMIRO.exe\""), 2);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
