#include "flow/program_flow.hpp"

#include "category/category_transition.hpp"
#include "category/entry_actions.hpp"
#include "console/operation_text.hpp"
#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"
#include "opening/opening_screens.hpp"

namespace kuimaru::flow {
namespace {

// The return to the main menu paints this box white over the category menu's graphics.
constexpr console::FilledBox return_erase_box{12, 90, 450, 431, 15};

template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

ProgramFlow::ProgramFlow(console::Console& console, Trace& trace, std::ostream& errors)
    : console_(console), trace_(trace), errors_(errors), activity_(start()) {
  console_.set_wake_check([this](int key) { return takes(key); });
}

ProgramFlow::Steps ProgramFlow::operations(console::Operations operations) {
  for (const auto& operation : operations) co_yield Step{operation};
}

// Once its first step is performed the sequence runs to its end with no key check between
// its steps: a change of the key bindings takes effect whole, and the closing screen, once
// it has cleared the menu, reaches its halt.
ProgramFlow::Steps ProgramFlow::whole(Steps steps) {
  for (const Step* step = steps.next(); step; step = steps.next()) {
    co_yield *step;
    running_whole_ = true;
  }
  running_whole_ = false;
}

ProgramFlow::Steps ProgramFlow::arm_keys(const KeyRow& keys) {
  for (int key = 1; key <= function_keys; ++key) {
    if (const auto& action = keys[static_cast<std::size_t>(key - 1)]) {
      co_yield Step{ArmKey{key, *action}};
    }
  }
}

ProgramFlow::Steps ProgramFlow::start() {
  enter({Stage::Opening});
  co_yield operations(opening::opening_screens());
  co_yield main_menu();
}

ProgramFlow::Steps ProgramFlow::main_menu() {
  enter({Stage::MainMenuDrawing});
  co_yield operations(menu::menu_board());
  co_yield operations(menu::key_bar_caps());
  co_yield whole(arm_keys(main_menu_keys()));
  enter({Stage::MainMenuWaiting});
  co_yield operations(menu::key_bar_texts());
  for (;;) co_yield operations(menu::eye_twinkle_cycle());
}

ProgramFlow::Steps ProgramFlow::open_category(int k) {
  enter({Stage::CategoryTransition, k});
  co_yield operations(category::category_transition(k));
  co_yield whole(change_to_category_keys(k));
  enter({Stage::CategoryWaiting, k});
  co_yield operations(category::category_prompt(k));
}

ProgramFlow::Steps ProgramFlow::run_entry(int k, EntryAction action) {
  enter({Stage::EntryRunning, k, action.entry});
  co_yield operations(category::row_flash(k, action.entry));
  if (action.kind == EntryAction::Kind::Closing) {
    co_yield whole(operations(category::closing_screen()));
    enter({Stage::Halted});
    co_return;
  }
  co_yield Step{console::StartProgram{category::started_program}};
  if (!start_failure_) {
    enter({Stage::Launched});
    co_return;
  }
  // Nothing started: the category menu says so and its keys stay as they were.
  co_yield operations(category::start_failure_notice());
  enter({Stage::CategoryWaiting, k});
}

ProgramFlow::Steps ProgramFlow::change_to_category_keys(int k) {
  for (int key = 1; key <= 4; ++key) co_yield Step{DisarmKey{key}};
  co_yield arm_keys(category_keys(k));
}

ProgramFlow::Steps ProgramFlow::return_to_main_menu() {
  enter({Stage::Returning});
  co_yield whole(erase_and_disarm());
  co_yield main_menu();
}

// The category's keys stay armed until the erase box is drawn, and none after it.
ProgramFlow::Steps ProgramFlow::erase_and_disarm() {
  co_yield Step{console::Operation{return_erase_box}};
  for (int key = 1; key <= function_keys; ++key) co_yield Step{DisarmKey{key}};
}

void ProgramFlow::enter(FlowState state) {
  state_ = state;
  trace_.line("state " + to_string(state));
  if (observer_) observer_(state_);
}

// A press is taken when its key is armed, unless it is bound to the very activity that is
// running: a second press of the key whose transition or row flash runs is dropped.
bool ProgramFlow::takes(int key) const {
  const auto& action = bindings_.bound(key);
  return action && action != running_;
}

// Takes at most one press: the action it begins has its first step prepared before the next
// press is looked at.
bool ProgramFlow::key_check() {
  while (auto key = console_.take_press()) {
    const std::string name = "F" + std::to_string(*key);
    if (takes(*key)) {
      trace_.line("press " + name + " taken");
      begin(*bindings_.bound(*key));
      return true;
    }
    trace_.line("press " + name + " dropped");
  }
  return false;
}

void ProgramFlow::begin(const Action& action) {
  prepared_ = nullptr;
  running_ = action;
  if (action.kind == Action::Kind::OpenCategory) {
    activity_ = open_category(action.category);
  } else if (action.entry.kind == EntryAction::Kind::Return) {
    activity_ = return_to_main_menu();
  } else {
    activity_ = run_entry(action.category, action.entry);
  }
}

Next ProgramFlow::ready() {
  for (;;) {
    if (console_.closed()) return Next::Closed;
    if (!prepared_) {
      prepared_ = activity_.next();
      if (!prepared_) running_.reset();
    }
    if (state_.stage == Stage::Halted) return Next::Halted;
    if (state_.stage == Stage::Launched) return Next::Launched;
    if (!running_whole_ && key_check()) continue;
    return prepared_ ? Next::Step : Next::KeyWait;
  }
}

const std::string& ProgramFlow::perform() {
  const Step& step = *prepared_;
  std::visit(Overloaded{
                 [&](const console::Operation& operation) {
                   last_line_ = console::describe(operation, console_.state());
                   trace_.line(last_line_);
                   auto failure = console_.perform(operation);
                   if (const auto* run = std::get_if<console::StartProgram>(&operation)) {
                     start_failure_ = failure;
                     if (failure) {
                       trace_.line("run failed: " + *failure);
                       errors_ << "kuimaru: cannot start " << run->name << ": " << *failure
                               << std::endl;
                     }
                   }
                 },
                 [&](const ArmKey& arm) {
                   last_line_ = "key on F" + std::to_string(arm.key) + " " + to_string(arm.action);
                   trace_.line(last_line_);
                   bindings_.arm(arm.key, arm.action);
                 },
                 [&](const DisarmKey& disarm) {
                   last_line_ = "key off F" + std::to_string(disarm.key);
                   trace_.line(last_line_);
                   bindings_.disarm(disarm.key);
                 },
             },
             step);
  prepared_ = nullptr;
  return last_line_;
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
    switch (ready()) {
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
