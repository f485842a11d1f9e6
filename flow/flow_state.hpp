#pragma once

// Where the program is: the flow's states, with the category and entry of those that have one.

#include <optional>
#include <string>

namespace kuimaru::flow {

enum class Stage {
  Opening,
  MainMenuDrawing,
  MainMenuWaiting,
  CategoryTransition,
  CategoryWaiting,
  EntryRunning,
  Returning,
  Halted,
  Launched,
};

struct FlowState {
  Stage stage = Stage::Opening;
  int category = 0;  // CategoryTransition, CategoryWaiting, EntryRunning: 1 to 4
  int entry = 0;     // EntryRunning: the entry's number in its category, from 1
  friend bool operator==(const FlowState&, const FlowState&) = default;
};

// "CategoryWaiting 2", "EntryRunning 1 4", "Halted".
std::string to_string(const FlowState& state);

// The inverse of to_string for a stage name alone; nothing if there is no such stage.
std::optional<Stage> stage_named(const std::string& name);

// How many numbers follow the stage's name: 0, 1 (the category) or 2 (category and entry).
int numbers_of(Stage stage);

}  // namespace kuimaru::flow
