// The program flow's key dispatch: in every state, what each function key does.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "flow/key_bindings.hpp"
#include "flow/program_flow.hpp"
#include "tests/support/flow_run.hpp"

namespace kuimaru {
namespace {

using testing::FlowRun;

// Scripts that bring a fresh run into a state, with the step it is about to perform pending.
const std::string main_menu = "until MainMenuWaiting\n";
// With k = 2 the script reads: wait for the main menu, press F2, run until "CategoryTransition 2",
// perform one step. That single step leaves the transition under way with the main menu's keys
// still armed, which is why the other category keys are expected to work from here.
std::string in_transition(int k) {
  return main_menu + "press F" + std::to_string(k) + "\nuntil CategoryTransition " +
         std::to_string(k) + "\nsteps 1\n";
}
// Runs while the namespace-scope string returning is being initialised, so main_menu has to stay
// defined above that string: objects in one file are initialised in the order of their
// definitions.
std::string in_category(int k) {
  return main_menu + testing::into_category(k);
}
// The key pressed and the entry waited for are separate arguments because the script needs both:
// in_flash(1, 4, 4) presses F4 and then runs until "EntryRunning 1 4". The one step after that
// puts the entry's activity in progress before its keys are held.
std::string in_flash(int k, int key, int entry) {
  return in_category(k) + "press F" + std::to_string(key) + "\nuntil EntryRunning " +
         std::to_string(k) + " " + std::to_string(entry) + "\nsteps 1\n";
}
// After the return's erase box and its five disarms.
const std::string returning = in_category(1) + "press F5\nuntil Returning\nsteps 6\n";

// One press made from one prepared state. The outcome is spelled exactly as the trace writes a
// state, numbers included, because the test puts "state " in front of it and compares whole lines:
// "EntryRunning 1 4" has to match "state EntryRunning 1 4".
struct KeyCase {
  const char* where;
  std::string setup;
  int key;
  const char* outcome;  // the state the press leads to, or "dropped"
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.where << ", F" << c.key;
}

// The instantiation puts its prefix in front of this name, so these cases run as
// EveryStateAndKey/KeyDispatch and stay apart from the plain TEST(KeyDispatch, ...) cases further
// down, which use no fixture.
class KeyDispatch : public ::testing::TestWithParam<KeyCase> {};

// Runs the setup script, makes one press, advances the flow once and reads the press's fate from
// the trace lines written since. Nothing is asked of the flow directly, so the order of the trace
// lines is checked along with the outcome.
TEST_P(KeyDispatch, PressLeadsToTheBoundActionOrIsDropped) {
  const KeyCase& c = GetParam();
  FlowRun run;
  run.run(c.setup);
  // Taken before the press because setup scripts make presses of their own. The "returned" setup
  // already contains a press of F5 that was taken, and a search from the start of the trace would
  // find that one instead of the dropped press under test.
  const std::size_t mark = run.lines().size();
  run.console().press(c.key);
  run.flow().advance();
  const auto lines = run.lines_from(mark);
  const std::string press = "press F" + std::to_string(c.key);
  // Searches for the key without its fate, so that a press with the wrong fate fails by showing
  // the line actually written and not as a missing line. The press need not be the first new line
  // in the trace.
  const auto seen = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(press + " "); });
  // Has to stop the test, since the iterator is dereferenced next.
  ASSERT_NE(seen, lines.end()) << c.where;
  if (std::string(c.outcome) == "dropped") {
    EXPECT_EQ(*seen, press + " dropped") << c.where;
  } else {
    EXPECT_EQ(*seen, press + " taken") << c.where;
    // A taken press must be followed directly by the state it enters, with no step's line in
    // between. The assertion keeps seen[1] inside the vector if the press was the last line
    // written.
    ASSERT_NE(seen + 1, lines.end()) << c.where;
    EXPECT_EQ(seen[1], std::string("state ") + c.outcome) << c.where;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryStateAndKey, KeyDispatch, ::testing::Values(
    KeyCase{"opening", "until Opening\n", 1, "dropped"},
    KeyCase{"opening", "until Opening\n", 5, "dropped"},
    KeyCase{"board", "until MainMenuDrawing\n", 2, "dropped"},
    KeyCase{"board", "until MainMenuDrawing\n", 4, "dropped"},
    KeyCase{"main menu", main_menu, 1, "CategoryTransition 1"},
    KeyCase{"main menu", main_menu, 2, "CategoryTransition 2"},
    KeyCase{"main menu", main_menu, 3, "CategoryTransition 3"},
    KeyCase{"main menu", main_menu, 4, "CategoryTransition 4"},
    KeyCase{"main menu", main_menu, 5, "dropped"},
    KeyCase{"transition 1", in_transition(1), 1, "dropped"},
    KeyCase{"transition 1", in_transition(1), 2, "CategoryTransition 2"},
    KeyCase{"transition 1", in_transition(1), 5, "dropped"},
    KeyCase{"transition 3", in_transition(3), 3, "dropped"},
    KeyCase{"transition 3", in_transition(3), 4, "CategoryTransition 4"},
    KeyCase{"transition 4", in_transition(4), 1, "CategoryTransition 1"},
    KeyCase{"traverse", in_category(1), 1, "Returning"},
    KeyCase{"traverse", in_category(1), 2, "Returning"},
    KeyCase{"traverse", in_category(1), 3, "Returning"},
    KeyCase{"traverse", in_category(1), 4, "EntryRunning 1 4"},
    KeyCase{"traverse", in_category(1), 5, "Returning"},
    KeyCase{"intersection", in_category(2), 1, "Returning"},
    KeyCase{"intersection", in_category(2), 2, "Returning"},
    KeyCase{"intersection", in_category(2), 3, "Returning"},
    KeyCase{"intersection", in_category(2), 4, "EntryRunning 2 4"},
    KeyCase{"intersection", in_category(2), 5, "Returning"},
    KeyCase{"inverse", in_category(3), 1, "Returning"},
    KeyCase{"inverse", in_category(3), 2, "Returning"},
    KeyCase{"inverse", in_category(3), 3, "dropped"},
    KeyCase{"inverse", in_category(3), 4, "dropped"},
    KeyCase{"inverse", in_category(3), 5, "Returning"},
    KeyCase{"miscellaneous", in_category(4), 1, "EntryRunning 4 1"},
    KeyCase{"miscellaneous", in_category(4), 2, "Returning"},
    KeyCase{"miscellaneous", in_category(4), 3, "dropped"},
    KeyCase{"miscellaneous", in_category(4), 4, "dropped"},
    KeyCase{"miscellaneous", in_category(4), 5, "Returning"},
    KeyCase{"traverse flash", in_flash(1, 4, 4), 4, "dropped"},
    KeyCase{"traverse flash", in_flash(1, 4, 4), 5, "Returning"},
    KeyCase{"traverse flash", in_flash(1, 4, 4), 2, "Returning"},
    KeyCase{"intersection flash", in_flash(2, 4, 4), 1, "Returning"},
    KeyCase{"area flash", in_flash(4, 1, 1), 1, "dropped"},
    KeyCase{"area flash", in_flash(4, 1, 1), 2, "Returning"},
    KeyCase{"area flash", in_flash(4, 1, 1), 3, "dropped"},
    KeyCase{"returning", in_category(1) + "press F5\nuntil Returning\n", 4, "EntryRunning 1 4"},
    KeyCase{"returning", in_category(1) + "press F5\nuntil Returning\n", 1, "dropped"},
    KeyCase{"returned", returning, 1, "dropped"},
    KeyCase{"returned", returning, 4, "dropped"},
    KeyCase{"returned", returning, 5, "dropped"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      // Test names must be unique within the suite, and the leading index guarantees that even if
      // a place and key are listed twice. The fifth case, with index 4, becomes "4_main_menu_F1".
      std::string name = std::to_string(info.index) + "_" + info.param.where + "_F" +
                         std::to_string(info.param.key);
      // GoogleTest rejects a parameter name that contains a space, and several of the places have
      // one.
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });
// clang-format on

using flow::Action;
using flow::Dispatch;
using flow::FlowState;
using flow::PressFate;
using flow::Stage;
using Kind = flow::EntryAction::Kind;

// The empty action and state are part of what is compared: a press that waits or is dropped must
// not report anything begun or entered.
const Dispatch waits{PressFate::Waits, {}, {}};
const Dispatch dropped{PressFate::Dropped, {}, {}};
Dispatch taken(const Action& action, FlowState enters) {
  return {PressFate::Taken, action, enters};
}
// The category number appears twice, in the action and in the state, so opening the wrong category
// fails even if only one of the two is wrong.
Dispatch opens(int k) {
  return taken(flow::open_category(k), {Stage::CategoryTransition, k});
}
// The state entered carries no category, unlike the other taken outcomes. Only the action tells a
// return from category 1 apart from a return from category 2.
Dispatch goes_back(int k) {
  return taken(flow::entry_action(k, Kind::Return), {Stage::Returning});
}
// Used with Closing for entry 4 of categories 1 and 2, and with Launch for entry 1 of category 4.
// The entry number goes into both the action and the state.
Dispatch runs(int k, Kind kind, int entry) {
  return taken(flow::entry_action(k, kind, entry), {Stage::EntryRunning, k, entry});
}

// Every state the flow can be in, with the keys armed and the activity there, against every
// key: what a press does.
TEST(KeyDispatchMatrix, EveryStateAndKeyHasItsOutcome) {
  using Keys = std::array<Dispatch, flow::function_keys>;
  // One complete input to the dispatch apart from the key, with the expected result for each key.
  // The rows call the dispatch with these values directly and run no script, so state, armed keys
  // and activity must be made to agree by hand.
  struct Row {
    const char* where;
    FlowState state;
    flow::KeyRow armed;
    flow::Activity activity;
    Keys outcomes;  // F1 to F5
  };
  const flow::KeyRow none{};
  const flow::Activity idle{};
  // An action in progress with the keys free: presses are judged at once against the armed row.
  const auto running = [](const Action& action) { return flow::Activity{action, false}; };
  // The keys are held while their bindings change, and every row built with this expects all five
  // keys to wait. The action is optional because the main menu's keys are first armed with no
  // action behind them, as in held({}).
  const auto held = [](std::optional<Action> action) { return flow::Activity{action, true}; };
  const auto& main_keys = flow::main_menu_keys();
  // These equal the actions bound to the keys that start them, and that equality decides their
  // rows: a key bound to the action already running is dropped. With closing_1 running, F4 is
  // dropped while F1, F2, F3 and F5 still go back.
  const Action closing_1 = flow::entry_action(1, Kind::Closing, 4);
  const Action closing_2 = flow::entry_action(2, Kind::Closing, 4);
  const Action launch_4 = flow::entry_action(4, Kind::Launch, 1);
  // While a return runs, the keys bound to that same return are dropped. In category 1 that covers
  // F1, F2, F3 and F5 and leaves F4 to begin the closing; in category 3 no key is left that does
  // anything.
  const Action back_1 = flow::entry_action(1, Kind::Return);
  const Action back_3 = flow::entry_action(3, Kind::Return);
  const Action back_4 = flow::entry_action(4, Kind::Return);
  // clang-format off
  const Row rows[] = {
      {"opening", {Stage::Opening}, none, idle,
       {dropped, dropped, dropped, dropped, dropped}},
      {"board", {Stage::MainMenuDrawing}, none, idle,
       {dropped, dropped, dropped, dropped, dropped}},
      {"main keys arming", {Stage::MainMenuDrawing}, {flow::open_category(1)}, held({}),
       {waits, waits, waits, waits, waits}},
      {"main menu", {Stage::MainMenuWaiting}, main_keys, idle,
       {opens(1), opens(2), opens(3), opens(4), dropped}},
      {"main menu captions", {Stage::MainMenuWaiting}, main_keys, running(back_1),
       {opens(1), opens(2), opens(3), opens(4), dropped}},
      {"transition 1", {Stage::CategoryTransition, 1}, main_keys, running(flow::open_category(1)),
       {dropped, opens(2), opens(3), opens(4), dropped}},
      {"transition 2", {Stage::CategoryTransition, 2}, main_keys, running(flow::open_category(2)),
       {opens(1), dropped, opens(3), opens(4), dropped}},
      {"transition 3", {Stage::CategoryTransition, 3}, main_keys, running(flow::open_category(3)),
       {opens(1), opens(2), dropped, opens(4), dropped}},
      {"transition 4", {Stage::CategoryTransition, 4}, main_keys, running(flow::open_category(4)),
       {opens(1), opens(2), opens(3), dropped, dropped}},
      {"category keys changing", {Stage::CategoryTransition, 2}, none,
       held(flow::open_category(2)), {waits, waits, waits, waits, waits}},
      {"traverse", {Stage::CategoryWaiting, 1}, flow::category_keys(1), idle,
       {goes_back(1), goes_back(1), goes_back(1), runs(1, Kind::Closing, 4), goes_back(1)}},
      {"intersection", {Stage::CategoryWaiting, 2}, flow::category_keys(2), idle,
       {goes_back(2), goes_back(2), goes_back(2), runs(2, Kind::Closing, 4), goes_back(2)}},
      {"inverse", {Stage::CategoryWaiting, 3}, flow::category_keys(3), idle,
       {goes_back(3), goes_back(3), dropped, dropped, goes_back(3)}},
      {"miscellaneous", {Stage::CategoryWaiting, 4}, flow::category_keys(4), idle,
       {runs(4, Kind::Launch, 1), goes_back(4), dropped, dropped, goes_back(4)}},
      {"inverse prompt", {Stage::CategoryWaiting, 3}, flow::category_keys(3),
       running(flow::open_category(3)), {goes_back(3), goes_back(3), dropped, dropped, goes_back(3)}},
      {"traverse flash", {Stage::EntryRunning, 1, 4}, flow::category_keys(1), running(closing_1),
       {goes_back(1), goes_back(1), goes_back(1), dropped, goes_back(1)}},
      {"intersection flash", {Stage::EntryRunning, 2, 4}, flow::category_keys(2), running(closing_2),
       {goes_back(2), goes_back(2), goes_back(2), dropped, goes_back(2)}},
      {"area flash", {Stage::EntryRunning, 4, 1}, flow::category_keys(4), running(launch_4),
       {dropped, goes_back(4), dropped, dropped, goes_back(4)}},
      {"closing screen", {Stage::EntryRunning, 1, 4}, flow::category_keys(1), held(closing_1),
       {waits, waits, waits, waits, waits}},
      {"returning from traverse", {Stage::Returning}, flow::category_keys(1), running(back_1),
       {dropped, dropped, dropped, runs(1, Kind::Closing, 4), dropped}},
      {"returning from inverse", {Stage::Returning}, flow::category_keys(3), running(back_3),
       {dropped, dropped, dropped, dropped, dropped}},
      {"returning from miscellaneous", {Stage::Returning}, flow::category_keys(4), running(back_4),
       {runs(4, Kind::Launch, 1), dropped, dropped, dropped, dropped}},
      {"erased, disarming", {Stage::Returning}, none, held(back_1),
       {waits, waits, waits, waits, waits}},
      {"halted", {Stage::Halted}, flow::category_keys(2), idle,
       {waits, waits, waits, waits, waits}},
      {"launched", {Stage::Launched}, flow::category_keys(4), running(launch_4),
       {waits, waits, waits, waits, waits}},
  };
  // clang-format on
  const auto fate_name = [](const Dispatch& d) {
    // The two fates without an action return from inside the switch. Only a taken press reaches
    // the line after it, where both optionals are dereferenced, so a new fate would need a case of
    // its own here.
    switch (d.fate) {
      case PressFate::Waits:
        return std::string("waits");
      case PressFate::Dropped:
        return std::string("dropped");
      case PressFate::Taken:
        break;
    }
    return "taken: " + flow::to_string(*d.begins) + ", enters " + flow::to_string(*d.enters);
  };
  for (const auto& row : rows) {
    for (int key = 1; key <= flow::function_keys; ++key) {
      // Keys count from 1 and the array from 0, so F1 is outcomes[0] and F5 is outcomes[4].
      const Dispatch& expected = row.outcomes[static_cast<std::size_t>(key - 1)];
      const Dispatch actual = flow::dispatch(row.state, row.armed, row.activity, key);
      EXPECT_EQ(actual, expected) << row.where << ", F" << key << ": " << fate_name(actual)
                                  << " instead of " << fate_name(expected);
    }
  }
}

// The activity the dispatch is asked about is the flow's own: what runs, and whether the keys
// are held, as the flow stands before its next step.
TEST(KeyDispatchMatrix, TheFlowReportsItsActivity) {
  struct Case {
    std::string script;
    // The flag tells whether the keys are held. In the transition to category 2 it is false while
    // the main menu's keys are all still armed, and true once "key off F1" has begun to take them
    // away; the action is the same in both.
    flow::Activity activity;
  };
  const Case cases[] = {
      {"until Opening\n", {}},
      {"after \"key on F1 category 1\"\n", {std::nullopt, true}},
      {main_menu + "steps 1\n", {}},
      {in_transition(2), {flow::open_category(2), false}},
      {main_menu + "press F2\nafter \"key off F1\"\n", {flow::open_category(2), true}},
      {in_flash(4, 1, 1), {flow::entry_action(4, Kind::Launch, 1), false}},
      {in_category(1) + "press F4\nafter \"cls 0\"\n",
       {flow::entry_action(1, Kind::Closing, 4), true}},
      {in_category(1) + "press F5\nafter \"key off F1\"\n",
       {flow::entry_action(1, Kind::Return), true}},
  };
  for (const auto& c : cases) {
    FlowRun run;
    run.run(c.script);
    // The activity is read after one advance beyond the script's end, not at the point where the
    // script stops, so the expected values belong to the flow as that advance leaves it.
    run.flow().advance();
    EXPECT_EQ(run.flow().activity(), c.activity) << c.script;
  }
}

// A state's name, as the trace writes it, reads back as its stage; a name that is no stage's
// finds nothing.
TEST(FlowStateNames, ReadBackAsTheirStage) {
  struct Case {
    const char* name;
    // Empty for a name that must not be recognised. The last three cases fix the match as exact: a
    // lower-case first letter, a trailing space and an empty name each find nothing.
    std::optional<Stage> stage;
  };
  const Case cases[] = {
      {"Opening", Stage::Opening},
      {"MainMenuDrawing", Stage::MainMenuDrawing},
      {"MainMenuWaiting", Stage::MainMenuWaiting},
      {"CategoryTransition", Stage::CategoryTransition},
      {"CategoryWaiting", Stage::CategoryWaiting},
      {"EntryRunning", Stage::EntryRunning},
      {"Returning", Stage::Returning},
      {"Halted", Stage::Halted},
      {"Launched", Stage::Launched},
      {"halted", std::nullopt},
      {"Halted ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The quotes in the message make the trailing space of "Halted " visible when that case fails.
    EXPECT_EQ(flow::stage_named(c.name), c.stage) << '"' << c.name << '"';
    if (c.stage) {
      const std::string written = flow::to_string(FlowState{*c.stage});
      // A written state may have numbers after its name, as in "CategoryTransition 2", so only the
      // part before the first space is compared. For a name without a space find returns npos, and
      // substr then keeps the whole string.
      EXPECT_EQ(written.substr(0, written.find(' ')), c.name);
    }
  }
}

// The keys armed in each state are exactly the binding table's row.
TEST(KeyBindings, ArmedKeysFollowTheBindingTable) {
  struct Case {
    std::string setup;
    // Held by reference, so the empty row has to be declared before the cases and outlive them.
    const flow::KeyRow& expected;
  };
  // Expected at both ends of the menu's life: before the main menu's keys are armed, and after a
  // return has disarmed all five.
  const flow::KeyRow none{};
  const Case cases[] = {
      {"until MainMenuDrawing\n", none},
      {main_menu, flow::main_menu_keys()},
      {in_transition(2), flow::main_menu_keys()},
      {in_category(1), flow::category_keys(1)},
      {in_category(2), flow::category_keys(2)},
      {in_category(3), flow::category_keys(3)},
      {in_category(4), flow::category_keys(4)},
      {in_flash(1, 4, 4), flow::category_keys(1)},
      {returning, none},
  };
  for (const auto& c : cases) {
    FlowRun run;
    run.run(c.setup);
    // Compares the whole row, so a key armed in excess fails as well as a missing one. A
    // transition still has the main menu's row and a running entry still has its category's row,
    // which is what lets a press interrupt them.
    EXPECT_EQ(run.flow().bindings().slots(), c.expected) << c.setup;
  }
}

TEST(KeyBindings, TableNamesTheEntriesWithActionsOfTheirOwn) {
  using Kind = flow::EntryAction::Kind;
  // Slots count from 0, so index 3 is F4 here, index 0 below is F1, index 4 is F5 and index 2 is
  // F3.
  EXPECT_EQ(flow::to_string(*flow::category_keys(1)[3]), "closing");
  EXPECT_EQ(flow::category_keys(1)[3]->entry, (flow::EntryAction{Kind::Closing, 4}));
  EXPECT_EQ(flow::category_keys(2)[3]->entry, (flow::EntryAction{Kind::Closing, 4}));
  EXPECT_EQ(flow::category_keys(4)[0]->entry, (flow::EntryAction{Kind::Launch, 1}));
  EXPECT_EQ(flow::to_string(*flow::category_keys(3)[4]), "return");
  EXPECT_EQ(flow::to_string(*flow::main_menu_keys()[2]), "category 3");
}

// Presses while nothing is armed are not remembered for later.
TEST(KeyDispatch, PressesDuringTheOpeningAndTheBoardAreForgotten) {
  FlowRun run;
  // The 50 steps after the main menu is reached give a remembered press time to act. If one did,
  // the flow would have left MainMenuWaiting for a category.
  run.run("until Opening\npress F1\npress F2\nuntil MainMenuDrawing\npress F3\n" + main_menu +
          "steps 50\n");
  EXPECT_EQ(run.flow().state().stage, flow::Stage::MainMenuWaiting);
  const auto lines = run.lines();
  // Exactly three, one for each press in the script: each is answered with a drop in the trace and
  // does not vanish silently.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.ends_with(" dropped"); }),
            3);
}

// F1 to F4 are live from the cap of F4 on: a press then opens the category before any of the
// key bar's captions is printed.
TEST(KeyDispatch, PressRightAfterTheLastKeyOpensTheCategoryBeforeTheCaptions) {
  FlowRun run;
  // The press comes directly after the last key is armed, before the trace shows the main menu
  // waiting. The flow still enters that state first and only then takes the press.
  run.run("after \"key on F4 category 4\"\npress F2\nuntil CategoryTransition 2\n");
  const auto lines = run.lines();
  const auto waiting = std::find(lines.begin(), lines.end(), "state MainMenuWaiting");
  ASSERT_NE(waiting, lines.end());
  // The state line, the press and the new state are all that may follow. A caption printed in
  // between would add a line and make the distance larger than 3.
  ASSERT_EQ(lines.end() - waiting, 3);
  EXPECT_EQ(waiting[1], "press F2 taken");
  EXPECT_EQ(waiting[2], "state CategoryTransition 2");
}

// Two presses before the same step: both are taken in turn, the second before the first's
// activity has performed a step.
TEST(KeyDispatch, TwoPressesBeforeOneStepAreTakenInTurn) {
  FlowRun run;
  // The second press can be taken because the transition to category 1 keeps the main menu's keys
  // armed. Running on to "CategoryWaiting 3" shows that the later press wins.
  run.run(main_menu + "press F1\npress F3\nuntil CategoryWaiting 3\n");
  const auto lines = run.lines();
  const auto first = std::find(lines.begin(), lines.end(), "press F1 taken");
  ASSERT_NE(first, lines.end());
  const std::vector<std::string> expected{"press F1 taken", "state CategoryTransition 1",
                                          "press F3 taken", "state CategoryTransition 3"};
  // The four lines must be adjacent: any step performed for category 1 between the presses would
  // put its own line among them.
  EXPECT_EQ(std::vector<std::string>(first, first + 4), expected);
}

// A change of the bindings takes effect whole: a press that arrives once its first key is
// armed waits for the last, so the activity it begins has every key of the new row.
TEST(KeyDispatch, BindingChangesTakeEffectWhole) {
  // Each script presses a key in the middle of a change and stops once the press has been acted
  // on. In the last one F4 is pressed while the main menu's keys are being disarmed, yet it is
  // judged by the new row: it runs entry 4 of category 1 and does not open category 4.
  struct Case {
    std::string script;
    const flow::KeyRow& expected;
  };
  const Case cases[] = {
      {"after \"key on F1 category 1\"\npress F1\nuntil CategoryTransition 1\n",
       flow::main_menu_keys()},
      {main_menu + "press F4\nafter \"key on F1 launch\"\npress F1\nuntil EntryRunning 4 1\n",
       flow::category_keys(4)},
      {main_menu + "press F1\nafter \"key off F2\"\npress F4\nuntil EntryRunning 1 4\n",
       flow::category_keys(1)},
  };
  for (const auto& c : cases) {
    FlowRun run;
    run.run(c.script);
    // Had the press been taken at once, the row would be only partly armed here; in the first case
    // just F1 would be filled.
    EXPECT_EQ(run.flow().bindings().slots(), c.expected) << c.script;
  }
}

// Once the closing screen has cleared the menu it runs to its halt; no key stops it halfway.
TEST(KeyDispatch, TheClosingScreenOnceBegunReachesItsHalt) {
  FlowRun run;
  // F5 would normally return from category 2. Pressed after the screen is cleared, it arrives
  // while the keys are held, so it waits, and once the flow has halted it is not looked at.
  run.run(in_category(2) + "press F4\nafter \"cls 0\"\npress F5\nuntil Halted\n");
  const auto lines = run.lines();
  // Only "taken" is ruled out, since a waiting press is not reported as dropped either.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "press F5 taken"), 0);
  EXPECT_EQ(lines.back(), "state Halted");
}

// After the halt no key is looked at.
TEST(KeyDispatch, NothingIsActedUponAfterTheHalt) {
  FlowRun run;
  run.run(in_category(1) + "press F4\nuntil Halted\npress F5\n");
  const std::size_t mark = run.lines().size();
  // The press of F5 is still outstanding from the script, so this advance is its chance to be
  // handled. The flow must report the halt again and write nothing, not even that the press was
  // dropped.
  EXPECT_EQ(run.flow().advance(), flow::Next::Halted);
  EXPECT_TRUE(run.lines_from(mark).empty());
}

}  // namespace
}  // namespace kuimaru
