#pragma once

// The function keys' bindings: five slots, each disarmed or armed with one action, and the
// binding table that says what each key does on the main menu and in each category.

#include <array>
#include <optional>
#include <string>

namespace kuimaru::flow {

inline constexpr int function_keys = 5;

// What an entry of a category menu does.
struct EntryAction {
  enum class Kind { Launch, Closing, Return };
  Kind kind;
  int entry = 0;  // Launch and Closing: the entry's number in its category
  friend constexpr bool operator==(const EntryAction&, const EntryAction&) = default;
};

// What an armed key starts: a category menu, or an entry action of a category menu.
struct Action {
  enum class Kind { OpenCategory, Entry };
  Kind kind;
  int category = 0;  // the category opened, or the one whose entry it is
  EntryAction entry{EntryAction::Kind::Return};
  friend constexpr bool operator==(const Action&, const Action&) = default;
};

constexpr Action open_category(int k) {
  return {Action::Kind::OpenCategory, k, {}};
}
constexpr Action entry_action(int k, EntryAction::Kind kind, int entry = 0) {
  return {Action::Kind::Entry, k, {kind, entry}};
}

// "category 2", "launch", "closing", "return".
std::string to_string(const Action& action);

using KeyRow = std::array<std::optional<Action>, function_keys>;

// F1 to F4 open the four categories; F5 is disarmed.
const KeyRow& main_menu_keys();
// The keys of category k (1 to 4), F1 to F5.
const KeyRow& category_keys(int k);

class KeyBindings {
 public:
  void arm(int key, const Action& action) { slots_.at(key - 1) = action; }
  void disarm(int key) { slots_.at(key - 1).reset(); }
  const std::optional<Action>& bound(int key) const { return slots_.at(key - 1); }
  const KeyRow& slots() const { return slots_; }

 private:
  KeyRow slots_;
};

}  // namespace kuimaru::flow
