#include "console/operation_text.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace kuimaru::console {
namespace {

// Whole numbers below this are printed as integers by the shortest form too: from 100000 on,
// a power of ten is shorter as 1e+05.
constexpr Real whole_numbers_printed_plain = 100000;

// The digits of 00 to 99, two by two.
constexpr auto digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[std::size_t(2 * i)] = char('0' + i / 10);
    pairs[std::size_t(2 * i + 1)] = char('0' + i % 10);
  }
  return pairs;
}();

// The coordinates, colours and counts that fill nearly every line are whole numbers from 0 to
// 999: their digits come straight from the table, every other number from std::to_chars.
char* whole_chars(char* first, char* last, int value) {
  if (value < 0 || value > 999) return std::to_chars(first, last, value).ptr;
  if (value < 10) {
    *first = char('0' + value);
    return first + 1;
  }
  if (value >= 100) {
    *first++ = char('0' + value / 100);
    value %= 100;
  }
  std::memcpy(first, &digit_pairs[std::size_t(2 * value)], 2);
  return first + 2;
}

char* real_chars(char* first, char* last, Real value) {
  // Within the bounds the value is a whole number when its truncation is; minus zero prints
  // as 0.
  const bool within = -whole_numbers_printed_plain < value && value < whole_numbers_printed_plain;
  if (const int whole = within ? static_cast<int>(value) : 0; within && Real(whole) == value) {
    return whole_chars(first, last, whole);
  }
  return std::to_chars(first, last, value).ptr;
}

// Appends one trace line to a buffer the caller reuses, word by word, each word after a blank.
// The numbers are printed into a run of characters of its own, which reaches the line at once
// before a text and when the words are done.
class Words {
 public:
  Words(std::string& line, std::string_view first) : line_(line) { line_ += first; }
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;
  ~Words() { hand_on_numbers(); }

  Words& operator<<(std::string_view word) {
    hand_on_numbers();
    line_ += ' ';
    line_ += word;
    return *this;
  }
  Words& operator<<(int number) {
    numbers_end_ = whole_chars(blank_for_number(), std::end(numbers_), number);
    return *this;
  }
  Words& operator<<(Real number) {
    numbers_end_ = real_chars(blank_for_number(), std::end(numbers_), number);
    return *this;
  }
  Words& operator<<(const std::optional<int>& number) {
    return number ? *this << *number : *this << std::string_view("-");
  }
  Words& quoted(std::string_view text) {
    hand_on_numbers();
    line_ += " \"";
    line_ += text;
    line_ += '"';
    return *this;
  }

 private:
  static constexpr std::size_t longest_number = 32;

  // Where the next number goes, after its blank.
  char* blank_for_number() {
    if (std::size_t(std::end(numbers_) - numbers_end_) < longest_number + 1) hand_on_numbers();
    *numbers_end_ = ' ';
    return numbers_end_ + 1;
  }
  void hand_on_numbers() {
    line_.append(numbers_, numbers_end_);
    numbers_end_ = numbers_;
  }

  std::string& line_;
  char numbers_[4 * longest_number];
  char* numbers_end_ = numbers_;
};

struct Describer {
  std::string& line;
  const ConsoleState& state;

  void operator()(const Colours& o) const {
    Words(line, "color") << o.foreground << o.background << o.text_mode;
  }
  void operator()(const Clear& o) const { Words(line, "cls") << o.mode; }
  void operator()(const TextWindow& o) const { Words(line, "console") << o.first_row << o.rows; }
  void operator()(const CoordinateWindow& o) const {
    Words(line, "window") << o.x1 << o.y1 << o.x2 << o.y2;
  }
  void operator()(const Locate& o) const { Words(line, "locate") << o.column << o.row; }
  void operator()(const Print& o) const {
    (Words(line, "print") << state.cursor_column << state.cursor_row << state.foreground
                          << state.text_mode)
        .quoted(o.text);
  }
  void operator()(const Line& o) const {
    Words(line, "line") << o.x1 << o.y1 << o.x2 << o.y2 << o.colour;
  }
  void operator()(const Box& o) const {
    Words(line, "box") << o.x1 << o.y1 << o.x2 << o.y2 << o.colour;
  }
  void operator()(const FilledBox& o) const {
    Words(line, "boxf") << o.x1 << o.y1 << o.x2 << o.y2 << o.colour;
  }
  void operator()(const Ellipse& o) const {
    Words(line, "ellipse") << o.x << o.y << o.r << o.colour << o.aspect;
  }
  void operator()(const Disc& o) const { Words(line, "disc") << o.x << o.y << o.r << o.colour; }
  void operator()(const Fill& o) const { Words(line, "paint") << o.x << o.y << o.colour; }
  void operator()(const PaletteEntry& o) const {
    Words(line, "palette") << o.index << o.red << o.green << o.blue;
  }
  void operator()(const Pause& o) const { Words(line, "wait") << o.units; }
  void operator()(const StartProgram& o) const { Words(line, "run").quoted(o.name); }
  void operator()(const Halt&) const { line += "stop"; }
};

}  // namespace

std::string format_real(Real value) {
  char digits[32];
  return {digits, real_chars(digits, std::end(digits), value)};
}

void append_description(std::string& line, const Operation& operation, const ConsoleState& state) {
  std::visit(Describer{line, state}, operation);
}

std::string describe(const Operation& operation, const ConsoleState& state) {
  std::string line;
  append_description(line, operation, state);
  return line;
}

}  // namespace kuimaru::console
