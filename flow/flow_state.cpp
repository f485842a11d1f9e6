/*
 * Turns flow states into text and stage names back into stages, through one table of names that
 * both directions index by the stage's value.
 */
#include "flow/flow_state.hpp"

#include <iterator>

namespace kuimaru::flow {
namespace {

// Must keep the order of Stage's enumerators: Halted is 7, so its name stands eighth.
constexpr const char* stage_names[] = {
    "Opening",      "MainMenuDrawing", "MainMenuWaiting", "CategoryTransition", "CategoryWaiting",
    "EntryRunning", "Returning",       "Halted",          "Launched",
};

}  // namespace

std::string to_string(const FlowState& state) {
  std::string text = stage_names[static_cast<int>(state.stage)];
  const int numbers = numbers_of(state.stage);
  if (numbers >= 1) text += " " + std::to_string(state.category);
  if (numbers >= 2) text += " " + std::to_string(state.entry);
  return text;
}

// The match is exact, so "CategoryWaiting 2" with its number gives nothing.
std::optional<Stage> stage_named(const std::string& name) {
  for (int i = 0; i < static_cast<int>(std::size(stage_names)); ++i) {
    if (name == stage_names[i]) return static_cast<Stage>(i);
  }
  return std::nullopt;
}

int numbers_of(Stage stage) {
  switch (stage) {
    case Stage::CategoryTransition:
    case Stage::CategoryWaiting:
      return 1;
    case Stage::EntryRunning:
      return 2;
    default:
      return 0;
  }
}

}  // namespace kuimaru::flow
