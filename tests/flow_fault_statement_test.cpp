// The running statement that a fault reports: the module whose steps run and the number of
// its step, counted from 1 in each run of the module, as the flow goes through its parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "category/category_transition.hpp"
#include "category/entry_actions.hpp"
#include "console/fault.hpp"
#include "flow/key_bindings.hpp"
#include "menu/key_bar.hpp"
#include "opening/opening_screens.hpp"
#include "tests/support/flow_run.hpp"

namespace kuimaru {
namespace {

using testing::FlowRun;

// The number, from 1, of the first pause among `operations`.
std::size_t first_pause(const console::Operations& operations) {
  // Operations are variants, so a pause is recognised by the alternative it holds, whatever its
  // length.
  const auto pause = std::find_if(operations.begin(), operations.end(), [](const auto& operation) {
    return std::holds_alternative<console::Pause>(operation);
  });
  // An EXPECT does not end the function. A list without a pause fails the test and still yields a
  // number one past its last step.
  EXPECT_NE(pause, operations.end()) << "no pause";
  // The iterator distance counts from 0 while a running statement counts from 1, hence the added
  // one: a pause at index 4 is step 5.
  return static_cast<std::size_t>(pause - operations.begin()) + 1;
}

// Finds an opening piece by its routine name, which is also the module name that the cases expect
// the running statement to give. The first match wins.
const console::Operations& opening_piece(const char* routine) {
  // Static because the function returns a reference into this list. A local list would be gone by
  // the time the caller reads the operations.
  static const auto pieces = opening::opening_pieces();
  const auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const auto& candidate) {
    return std::string(candidate.routine) == routine;
  });
  EXPECT_NE(piece, pieces.end()) << routine;
  return piece->operations;
}

// The steps of category k's change of keys: F1 to F4 off, then its own keys on.
std::size_t key_change_steps(int k) {
  // One slot per function key, empty where the category gives the key no action. An empty slot
  // adds no step, so category 2 with five keys makes 4 + 5 = 9 steps and category 3 with three
  // makes 4 + 3 = 7.
  const auto& keys = flow::category_keys(k);
  return 4 + static_cast<std::size_t>(std::count_if(
                 keys.begin(), keys.end(), [](const auto& action) { return action.has_value(); }));
}

// Ends in a newline because scripts are built by joining such pieces, one command to a line.
std::string steps(std::size_t n) {
  return "steps " + std::to_string(n) + "\n";
}

// Leads up to the twinkle: the key bar's texts are drawn after the state MainMenuWaiting is
// entered, so they are stepped over by their count, and the next "wait 10" is then the first pause
// of the first twinkle cycle.
const std::string main_menu_twinkling =
    "until MainMenuWaiting\n" + steps(menu::key_bar_texts().size()) + "after \"wait 10\"\n";

// The statement after the script's last step; with `waits`, once the flow has gone on to wait
// for a key.
TEST(FaultStatement, NamesTheModuleOfTheStepAndItsNumberInTheModulesRun) {
  // clang-format off
  const struct {
    const char* moment;
    std::string script;
    bool waits;
    const char* module;  // null: none
    // 0 where no step of a run has been taken yet or none is running: before the start, on
    // entering CategoryWaiting ahead of the prompt, at the wait for a key and after the halt.
    std::size_t number;
  } moments[] = {
      {"before the first step", "", false, nullptr, 0},
      {"the first step", steps(1), false, "start_up_settings", 1},
      {"the welcome's pause", "after \"wait 200\"\n", false, "welcome_captions",
       first_pause(opening_piece("welcome_captions"))},
      {"the first entrance frame's last step",
       "after \"wait 30\"\n" + steps(opening_piece("entrance_frame").size() - 1), false,
       "entrance_frame", opening_piece("entrance_frame").size()},
      {"the mascot's first step", "after \"wait 30\"\n" + steps(opening_piece("entrance_frame").size()),
       false, "mascot_figure", 1},
      {"the main menu's first step", "until MainMenuDrawing\n" + steps(1), false, "menu_board", 1},
      {"the arming of F1", "until MainMenuDrawing\nafter \"key on F1 category 1\"\n", false,
       console::flow_module, 1},
      {"the twinkle's first pause", main_menu_twinkling, false, "eye_twinkle_cycle",
       first_pause(menu::eye_twinkle_cycle())},
      {"the twinkle's second cycle",
       main_menu_twinkling + steps(menu::eye_twinkle_cycle().size()), false, "eye_twinkle_cycle",
       first_pause(menu::eye_twinkle_cycle())},
      {"a transition's fifth step", main_menu_twinkling + "press F2\nuntil CategoryTransition 2\n" +
       steps(5), false, "category_transition", 5},
      {"a transition's first pause",
       main_menu_twinkling + "press F2\nuntil CategoryTransition 2\nafter \"wait 10\"\n", false,
       "category_transition", first_pause(category::category_transition(2))},
      {"the change to the category's keys",
       main_menu_twinkling + "press F2\nuntil CategoryTransition 2\nafter \"key on F5 return\"\n",
       false, console::flow_module, key_change_steps(2)},
      {"the state entered before the prompt's first step",
       main_menu_twinkling + "press F2\nuntil CategoryWaiting 2\n", false, "category_prompt", 0},
      {"the category's prompt", main_menu_twinkling + testing::into_category_prompted(2), false,
       "category_prompt", category::category_prompt(2).size()},
      {"the wait for a key", main_menu_twinkling + testing::into_category_prompted(2), true,
       console::flow_module, 0},
      {"the return's erase box",
       main_menu_twinkling + testing::into_category_prompted(2) + "press F5\nuntil Returning\n" +
       steps(1), false, console::flow_module, 1},
      {"a row flash's third step",
       main_menu_twinkling + testing::into_category_prompted(1) + "press F4\nuntil EntryRunning 1 4\n" +
       steps(3), false, "row_flash", 3},
      {"the closing screen's second step",
       main_menu_twinkling + testing::into_category_prompted(1) + "press F4\nuntil EntryRunning 1 4\n" +
       steps(category::row_flash(1, 4).size() + 2), false, "closing_screen", 2},
      {"the halt", main_menu_twinkling + testing::into_category_prompted(1) + "press F4\nuntil Halted\n",
       true, nullptr, 0},
      {"the start of the area program",
       main_menu_twinkling + testing::into_category_prompted(4) + "press F1\nafter \"run \"KAZEMIRO.exe\"\"\n",
       false, console::flow_module, 1},
      {"the notice of a failed start",
       main_menu_twinkling + testing::into_category_prompted(4) + "press F1\nafter \"run \"KAZEMIRO.exe\"\"\n" +
       steps(1), false, "start_failure_notice", 1},
  };
  // clang-format on
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.moment);
    // Each moment gets a flow of its own, so no statement carries over from the case before. It
    // must stay alive until the checks below, since its end clears the statement.
    FlowRun run;
    run.run(moment.script);
    // The script stops right after its last step, with that step still the running statement. One
    // more advance takes the flow into its wait: the same script gives the prompt's last step
    // without it and the flow module with number 0 with it.
    if (moment.waits) run.flow().advance();
    const console::RunningStatement& statement = console::running_statement();
    // Compares text and not addresses, and also accepts a null on both sides, which the cases
    // without a module rely on.
    EXPECT_STREQ(statement.module(), moment.module);
    EXPECT_EQ(statement.number(), moment.number);
  }
}

// The running statement is reached through a free function and not through the flow, so it can
// still be asked for after the flow has been destroyed. It must then be back at its empty value.
TEST(FaultStatement, NamesNoModuleOnceTheFlowIsGone) {
  {
    FlowRun run;
    run.run(steps(3));
    // Makes sure that a module was set while the flow lived. Without this the checks after the
    // block would also pass if no statement had ever been recorded.
    ASSERT_NE(console::running_statement().module(), nullptr);
  }
  EXPECT_EQ(console::running_statement().module(), nullptr);
  EXPECT_EQ(console::running_statement().number(), 0U);
}

}  // namespace
}  // namespace kuimaru
