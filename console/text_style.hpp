#pragma once

// The colour and text mode that the pictures print their texts in, and the printer that puts
// them in force.

#include <optional>
#include <string_view>

#include "console/operation.hpp"

namespace kuimaru::console {

struct TextStyle {
  int foreground;
  std::optional<int> text_mode;  // none: the mode in force stays
  friend constexpr bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A text at its cell in its style, as the pictures' tables of captions list them.
struct Caption {
  int column;
  int row;
  TextStyle style;
  std::string_view text;
};

// Black in text mode 4: the key labels and the key bar's captions. Every menu waits for a key
// in it.
inline constexpr TextStyle key_style{palette::black, 4};

// Writes texts into a picture, each in its style. `set` changes the colour state only in what
// differs from the state in force, and sets a state not known whole; `restate` sets it whole
// even where it is in force already, as some pictures do.
class TextPrinter {
 public:
  // `in_force`: the style that the picture before left, where it is known.
  explicit TextPrinter(Operations& out, std::optional<TextStyle> in_force = std::nullopt)
      : out_(out) {
    if (in_force) {
      foreground_ = in_force->foreground;
      text_mode_ = in_force->text_mode.value_or(not_known);
    }
  }

  void set(TextStyle style) {
    Colours change;
    if (style.foreground != foreground_) change.foreground = style.foreground;
    if (style.text_mode && *style.text_mode != text_mode_) change.text_mode = style.text_mode;
    if (change.foreground || change.text_mode) put(change);
  }

  void restate(TextStyle style) { put({style.foreground, std::nullopt, style.text_mode}); }

  // In the style in force.
  void text_at(int column, int row, std::string_view text) {
    console::text_at(out_, column, row, text);
  }
  void text_at(int column, int row, std::string_view text, TextStyle style) {
    set(style);
    text_at(column, row, text);
  }

 private:
  void put(const Colours& change) {
    out_.push_back(change);
    if (change.foreground) foreground_ = *change.foreground;
    if (change.text_mode) text_mode_ = *change.text_mode;
  }

  // No colour or mode is negative, so this one differs from every style.
  static constexpr int not_known = -1;
  Operations& out_;
  int foreground_ = not_known;
  int text_mode_ = not_known;
};

}  // namespace kuimaru::console
