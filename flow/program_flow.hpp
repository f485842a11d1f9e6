#pragma once

// The program flow, the only driver: it runs the opening, the main menu and the category
// menus one step at a time, and before every step looks whether an armed function key has
// been pressed. Each activity is a generator of steps; a press that takes over drops the
// running generator where it stands, so an abandoned activity draws nothing more.
//
// The activities only say what happens, as steps; the flow alone acts on them. A step is a
// console operation, a change of a key binding, the start of another program, or a mark: a
// state entered, a module's run begun, the bounds of a sequence that holds the keys, or key caps
// drawn. Before every step the flow counts it in the running statement, which a fault reports.
// What a press does is decided by `dispatch` from the state, the keys armed and the activity in
// progress.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "console/console.hpp"
#include "console/fault.hpp"
#include "console/operation.hpp"
#include "console/program_start.hpp"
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
// Starts another program; its outcome goes to the activity's own `outcome`, which the
// activity reads once the step is performed.
struct StartStep {
  console::StartProgram program;
  console::StartOutcome* outcome;
};
// The flow enters this state.
struct EnterState {
  FlowState state;
};
// A run of this module's steps begins: the name of the routine that made them, which a fault
// report names (console/fault.hpp).
struct EnterModule {
  const char* module;
};
// The bounds of a sequence that holds the keys: from the step after `KeysHeld{true}` up to
// `KeysHeld{false}` no press is looked at, so the sequence runs to its end once its first step
// is performed.
struct KeysHeld {
  bool from_here;
};
// The key bar's caps 0 to count - 1 have just been drawn: a click or a touch on one presses
// its key, as long as the screen shows it.
struct KeyCapsDrawn {
  int count;
};

using Step = std::variant<console::Operation, ArmKey, DisarmKey, StartStep, EnterState, EnterModule,
                          KeysHeld, KeyCapsDrawn>;

// What the flow does next.
enum class Next {
  Step,      // performs a step
  KeyWait,   // waits for a press, drawing nothing
  Halted,    // the closing screen is showing; nothing more happens
  Launched,  // another program runs in this one's place
  Closed,    // the user closed the window
};

// The activity in progress, as far as a press cares.
struct Activity {
  std::optional<Action> running;  // the action whose activity runs; none at a wait for a key
  bool keys_held = false;         // inside a sequence that holds the keys
  friend bool operator==(const Activity&, const Activity&) = default;
};

// What a press of a key does.
enum class PressFate {
  Waits,    // not looked at now: it stays pending until presses are looked at again
  Dropped,  // looked at and forgotten
  Taken,    // begins the action bound to the key
};
struct Dispatch {
  PressFate fate = PressFate::Waits;
  std::optional<Action> begins;     // Taken: the action begun
  std::optional<FlowState> enters;  // Taken: the state the action's activity enters first
  friend bool operator==(const Dispatch&, const Dispatch&) = default;
};

// A press waits while the program has come to its end (halted or launched) and while the
// keys are held. Otherwise it is taken when its key is armed, unless it is bound to the very
// activity that runs: a second press of the key whose transition or row flash runs is dropped.
Dispatch dispatch(const FlowState& state, const KeyRow& armed, const Activity& activity, int key);
// The state an action's activity enters first.
FlowState entered_by(const Action& action);

class ProgramFlow {
 public:
  // `errors` receives the one-line report of a program that could not be started, and the
  // notice of one that takes a while to come up.
  ProgramFlow(console::Console& console, Trace& trace, std::ostream& errors);
  // The running statement names no module any more.
  ~ProgramFlow();
  ProgramFlow(const ProgramFlow&) = delete;
  ProgramFlow& operator=(const ProgramFlow&) = delete;

  // Advances the activity up to its next step, entering the states it marks on the way, and
  // does the key check before the step, which may begin another activity.
  Next advance();
  // Performs the step that advance() prepared.
  void perform();
  // The same, and returns the step's trace line (built even when no trace is written).
  const std::string& perform_described();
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
  const Activity& activity() const { return activity_; }

 private:
  using Steps = Generator<Step>;

  void enter(const FlowState& state);
  bool key_check();
  void begin(const Action& action);
  // Acts on the marks at the head of the activity; false when the activity has ended.
  bool prepare();
  void perform(bool described);
  template <typename MakeLine>
  void traced(MakeLine make_line);

  console::Console& console_;
  console::RunningStatement& statement_ = console::running_statement();
  Trace& trace_;
  std::ostream& errors_;
  KeyBindings bindings_;
  FlowState state_;
  std::function<void(const FlowState&)> observer_;
  Steps steps_;
  Activity activity_;
  const Step* prepared_ = nullptr;
  std::string last_line_;
};

}  // namespace kuimaru::flow
