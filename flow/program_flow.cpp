#include "flow/program_flow.hpp"

#include "category/category_transition.hpp"
#include "category/entry_actions.hpp"
#include "console/message.hpp"
#include "console/operation_text.hpp"
#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"
#include "opening/opening_screens.hpp"

namespace kuimaru::flow {
namespace {

// The return to the main menu paints this box white over the category menu's graphics.
constexpr console::FilledBox return_erase_box{12, 90, 450, 431, console::palette::white};

template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

using Steps = Generator<Step>;

Steps operations(console::Operations operations) {
  for (const auto& operation : operations) {
    const Step step{operation};
    co_yield step;
  }
}

Steps entering(FlowState state) {
  co_yield Step{EnterState{state}};
}

// A run of the steps of `module`, the routine that made them, begins.
Steps entering_module(const char* module) {
  co_yield Step{EnterModule{module}};
}

// A picture drawn by one routine, named for a fault report.
Steps module(const char* routine, console::Operations steps) {
  co_yield entering_module(routine);
  co_yield operations(std::move(steps));
}

// Once its first step is performed the sequence holds the keys: it runs to its end with no
// key check between its steps, so a change of the key bindings takes effect whole, and the
// closing screen, once it has cleared the menu, reaches its halt.
Steps with_keys_held(Steps steps) {
  const Step* step = steps.next();
  if (!step) co_return;
  co_yield *step;
  co_yield Step{KeysHeld{true}};
  for (step = steps.next(); step; step = steps.next()) co_yield *step;
  co_yield Step{KeysHeld{false}};
}

Steps arm_keys(const KeyRow& keys) {
  for (int key = 1; key <= function_keys; ++key) {
    if (const auto& action = keys[static_cast<std::size_t>(key - 1)]) {
      co_yield Step{ArmKey{key, *action}};
    }
  }
}

Steps main_menu() {
  co_yield entering({Stage::MainMenuDrawing});
  co_yield module("menu_board", menu::menu_board());
  co_yield module("key_bar_caps", menu::key_bar_caps());
  co_yield entering_module(console::flow_module);
  co_yield Step{KeyCapsDrawn{menu::category_count}};
  co_yield with_keys_held(arm_keys(main_menu_keys()));
  co_yield entering({Stage::MainMenuWaiting});
  co_yield module("key_bar_texts", menu::key_bar_texts());
  for (;;) co_yield module("eye_twinkle_cycle", menu::eye_twinkle_cycle());
}

Steps start() {
  co_yield entering({Stage::Opening});
  for (auto& piece : opening::opening_pieces())
    co_yield module(piece.routine, std::move(piece.operations));
  co_yield main_menu();
}

Steps change_to_category_keys(int k) {
  // The main menu's keys, one for each category.
  for (int key = 1; key <= menu::category_count; ++key) co_yield Step{DisarmKey{key}};
  co_yield arm_keys(category_keys(k));
}

Steps open_category(int k) {
  co_yield module("category_transition", category::category_transition(k));
  co_yield entering_module(console::flow_module);
  co_yield Step{KeyCapsDrawn{category::key_bar_caps}};
  co_yield with_keys_held(change_to_category_keys(k));
  co_yield entering({Stage::CategoryWaiting, k});
  co_yield module("category_prompt", category::category_prompt(k));
}

Steps run_entry(int k, EntryAction action) {
  co_yield module("row_flash", category::row_flash(k, action.entry));
  if (action.kind == EntryAction::Kind::Closing) {
    co_yield entering_module("closing_screen");
    co_yield with_keys_held(operations(category::closing_screen()));
    co_yield entering({Stage::Halted});
    co_return;
  }
  console::StartOutcome outcome;
  const Step start{StartStep{console::StartProgram{category::started_program}, &outcome}};
  co_yield entering_module(console::flow_module);
  co_yield start;
  if (outcome.started) {
    co_yield entering({Stage::Launched});
    co_return;
  }
  // Nothing started: the category menu says so and its keys stay as they were.
  co_yield module("start_failure_notice", category::start_failure_notice());
  co_yield entering({Stage::CategoryWaiting, k});
}

// The category's keys stay armed until the erase box is drawn, and none after it.
Steps erase_and_disarm() {
  co_yield Step{console::Operation{return_erase_box}};
  for (int key = 1; key <= function_keys; ++key) co_yield Step{DisarmKey{key}};
}

Steps return_to_main_menu() {
  co_yield entering_module(console::flow_module);
  co_yield with_keys_held(erase_and_disarm());
  co_yield main_menu();
}

// The activity of an action, from the state it enters first.
Steps activity_of(Action action) {
  co_yield entering(entered_by(action));
  if (action.kind == Action::Kind::OpenCategory) {
    co_yield open_category(action.category);
  } else if (action.entry.kind == EntryAction::Kind::Return) {
    co_yield return_to_main_menu();
  } else {
    co_yield run_entry(action.category, action.entry);
  }
}

}  // namespace

FlowState entered_by(const Action& action) {
  if (action.kind == Action::Kind::OpenCategory) {
    return {Stage::CategoryTransition, action.category};
  }
  if (action.entry.kind == EntryAction::Kind::Return) return {Stage::Returning};
  return {Stage::EntryRunning, action.category, action.entry.entry};
}

Dispatch dispatch(const FlowState& state, const KeyRow& armed, const Activity& activity, int key) {
  const bool at_an_end = state.stage == Stage::Halted || state.stage == Stage::Launched;
  if (at_an_end || activity.keys_held) return {};
  const auto& action = armed.at(static_cast<std::size_t>(key - 1));
  if (!action || action == activity.running) return {PressFate::Dropped, {}, {}};
  return {PressFate::Taken, action, entered_by(*action)};
}

ProgramFlow::ProgramFlow(console::Console& console, Trace& trace, std::ostream& errors)
    : console_(console), trace_(trace), errors_(errors), steps_(start()) {
  // A pause ends early for a press that is taken.
  console_.set_wake_check([this](int key) {
    return dispatch(state_, bindings_.slots(), activity_, key).fate == PressFate::Taken;
  });
}

ProgramFlow::~ProgramFlow() {
  statement_.end();
}

// The trace line is built only when the trace is written.
template <typename MakeLine>
void ProgramFlow::traced(MakeLine make_line) {
  if (trace_.enabled()) trace_.line(make_line());
}

void ProgramFlow::enter(const FlowState& state) {
  state_ = state;
  traced([&] { return "state " + to_string(state); });
  if (observer_) observer_(state_);
}

// Takes at most one press: the action it begins has its first step prepared before the next
// press is looked at.
bool ProgramFlow::key_check() {
  while (auto key = console_.take_press()) {
    const Dispatch press = dispatch(state_, bindings_.slots(), activity_, *key);
    const bool taken = press.fate == PressFate::Taken;
    traced([&] { return "press F" + std::to_string(*key) + (taken ? " taken" : " dropped"); });
    if (taken) {
      begin(*press.begins);
      return true;
    }
  }
  return false;
}

void ProgramFlow::begin(const Action& action) {
  prepared_ = nullptr;
  activity_ = {action, false};
  steps_ = activity_of(action);
}

bool ProgramFlow::prepare() {
  for (prepared_ = steps_.next(); prepared_; prepared_ = steps_.next()) {
    // Most steps are console operations.
    if (std::holds_alternative<console::Operation>(*prepared_)) return true;
    if (const auto* mark = std::get_if<EnterState>(prepared_)) {
      enter(mark->state);
    } else if (const auto* module = std::get_if<EnterModule>(prepared_)) {
      statement_.begin(module->module);
    } else if (const auto* held = std::get_if<KeysHeld>(prepared_)) {
      activity_.keys_held = held->from_here;
    } else if (const auto* caps = std::get_if<KeyCapsDrawn>(prepared_)) {
      console_.key_caps_drawn(menu::key_cap_areas(caps->count));
    } else {
      return true;
    }
  }
  return false;
}

Next ProgramFlow::advance() {
  for (;;) {
    if (console_.closed()) return Next::Closed;
    if (!prepared_ && !prepare()) {
      // The activity has ended: the flow itself waits for a key, between its steps.
      activity_.running.reset();
      statement_.begin(console::flow_module);
    }
    if (state_.stage == Stage::Halted || state_.stage == Stage::Launched) {
      statement_.end();
      return state_.stage == Stage::Halted ? Next::Halted : Next::Launched;
    }
    if (!activity_.keys_held && key_check()) continue;
    return prepared_ ? Next::Step : Next::KeyWait;
  }
}

void ProgramFlow::perform() {
  perform(false);
}

const std::string& ProgramFlow::perform_described() {
  perform(true);
  return last_line_;
}

void ProgramFlow::perform(bool described) {
  statement_.next();
  // A line that a script waits for is built in the buffer of the line before; one only for
  // the trace straight into the trace's.
  const auto note = [&](auto write_line) {
    if (!described) return trace_.line_written_by(write_line);
    last_line_.clear();
    write_line(last_line_);
    trace_.line(last_line_);
  };
  const auto describe = [&](const console::Operation& operation) {
    return
        [&](std::string& line) { console::append_description(line, operation, console_.state()); };
  };
  std::visit(
      Overloaded{
          [&](const console::Operation& operation) {
            note(describe(operation));
            console_.perform(operation);
          },
          [&](const StartStep& start) {
            const console::Operation operation{start.program};
            note(describe(operation));
            *start.outcome = console_.start(start.program);
            if (const auto& reason = start.outcome->reason; !start.outcome->started) {
              traced([&] { return "run failed: " + reason.english; });
              errors_ << "kuimaru: "
                      << console::localized("cannot start %s: %s",
                                            {start.program.name, reason.localized})
                      << std::endl;
            } else if (const auto& notice = start.outcome->notice; !notice.empty()) {
              errors_ << "kuimaru: " << notice << std::endl;
            }
          },
          [&](const ArmKey& arm) {
            note([&](std::string& line) {
              line += "key on F" + std::to_string(arm.key) + " " + to_string(arm.action);
            });
            bindings_.arm(arm.key, arm.action);
          },
          [&](const DisarmKey& disarm) {
            note([&](std::string& line) { line += "key off F" + std::to_string(disarm.key); });
            bindings_.disarm(disarm.key);
          },
          // Marks are acted upon as the step is prepared; none reaches here.
          [](const EnterState&) {},
          [](const EnterModule&) {},
          [](const KeysHeld&) {},
          [](const KeyCapsDrawn&) {},
      },
      *prepared_);
  prepared_ = nullptr;
}

bool ProgramFlow::wait_for_key() {
  return console_.wait_for_press();
}

void ProgramFlow::linger() {
  while (console_.wait_for_press()) {
    while (console_.take_press()) {
    }
  }
}

void ProgramFlow::run() {
  for (;;) {
    switch (advance()) {
      case Next::Step:
        perform();
        break;
      case Next::KeyWait:
        if (!wait_for_key()) return;
        break;
      case Next::Halted:
        linger();
        return;
      case Next::Launched:
      case Next::Closed:
        return;
    }
  }
}

}  // namespace kuimaru::flow
