#pragma once

// The program flow, the only driver: it runs the opening, the main menu and the category
// menus one step at a time, and before every step looks whether an armed function key has
// been pressed. Each activity is a generator of steps; a press that takes over drops the
// running generator where it stands, so an abandoned activity draws nothing more.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "flow/flow_state.hpp"
#include "flow/generator.hpp"
#include "flow/key_bindings.hpp"
#include "flow/trace.hpp"

namespace kuimaru::flow {

struct ArmKey {
  int key;
  Action action;
};
struct DisarmKey {
  int key;
};

// One step: a console operation, or the arming or disarming of a function key.
using Step = std::variant<console::Operation, ArmKey, DisarmKey>;

// What the flow does next.
enum class Next {
  Step,      // performs a step
  KeyWait,   // waits for a press, drawing nothing
  Halted,    // the closing screen is showing; nothing more happens
  Launched,  // another program runs in this one's place
  Closed,    // the user closed the window
};

class ProgramFlow {
 public:
  // `errors` receives the one-line report of a program that could not be started.
  ProgramFlow(console::Console& console, Trace& trace, std::ostream& errors);

  // Brings the flow up to its next step: runs the activity up to the step (entering states
  // on the way) and does the key check before it, which may begin another activity.
  Next ready();
  // Performs the step that ready() prepared; returns its trace line.
  const std::string& perform();
  // At Next::KeyWait: blocks until a press arrives. Headless, where none can arrive, returns
  // false at once.
  bool wait_for_key();
  // At Next::Halted: keeps the last picture showing until the window is closed.
  void linger();
  // Runs on its own until the program ends: launched, halted and the window closed, closed.
  // Headless it stops where it would wait for a key.
  void run();

  // Called whenever the flow enters a state.
  void on_state_entered(std::function<void(const FlowState&)> observer) {
    observer_ = std::move(observer);
  }

  const FlowState& state() const { return state_; }
  const KeyBindings& bindings() const { return bindings_; }

 private:
  using Steps = Generator<Step>;

  static Steps operations(console::Operations operations);
  Steps whole(Steps steps);
  static Steps arm_keys(const KeyRow& keys);
  static Steps change_to_category_keys(int k);
  static Steps erase_and_disarm();
  Steps start();
  Steps main_menu();
  Steps open_category(int k);
  Steps run_entry(int k, EntryAction action);
  Steps return_to_main_menu();

  void enter(FlowState state);
  bool takes(int key) const;
  bool key_check();
  void begin(const Action& action);

  console::Console& console_;
  Trace& trace_;
  std::ostream& errors_;
  KeyBindings bindings_;
  FlowState state_;
  std::function<void(const FlowState&)> observer_;
  Steps activity_;
  std::optional<Action> running_;  // the action whose activity is in progress
  const Step* prepared_ = nullptr;
  bool running_whole_ = false;  // inside a sequence that runs whole once begun
  std::optional<std::string> start_failure_;
  std::string last_line_;
};

}  // namespace kuimaru::flow
