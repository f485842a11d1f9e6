#include "console/operation_text.hpp"

#include <charconv>

namespace kuimaru::console {
namespace {

// Builds one trace line word by word, each word after a blank.
class Words {
 public:
  explicit Words(std::string_view first) : text_(first) {}
  Words& operator<<(std::string_view word) {
    text_ += ' ';
    text_ += word;
    return *this;
  }
  Words& operator<<(int number) { return *this << std::string_view(std::to_string(number)); }
  Words& operator<<(Real number) { return *this << std::string_view(format_real(number)); }
  Words& operator<<(const std::optional<int>& number) {
    return number ? *this << *number : *this << std::string_view("-");
  }
  Words& quoted(std::string_view text) {
    text_ += " \"";
    text_ += text;
    text_ += '"';
    return *this;
  }
  std::string str() const { return text_; }

 private:
  std::string text_;
};

struct Describer {
  const ConsoleState& state;

  std::string operator()(const Colours& o) const {
    return (Words("color") << o.foreground << o.background << o.text_mode).str();
  }
  std::string operator()(const Clear& o) const { return (Words("cls") << o.mode).str(); }
  std::string operator()(const TextWindow& o) const {
    return (Words("console") << o.first_row << o.rows).str();
  }
  std::string operator()(const CoordinateWindow& o) const {
    return (Words("window") << o.x1 << o.y1 << o.x2 << o.y2).str();
  }
  std::string operator()(const Locate& o) const {
    return (Words("locate") << o.column << o.row).str();
  }
  std::string operator()(const Print& o) const {
    return (Words("print") << state.cursor_column << state.cursor_row << state.foreground
                           << state.text_mode)
        .quoted(o.text)
        .str();
  }
  std::string operator()(const Line& o) const {
    return (Words("line") << o.x1 << o.y1 << o.x2 << o.y2 << o.colour).str();
  }
  std::string operator()(const Box& o) const {
    return (Words("box") << o.x1 << o.y1 << o.x2 << o.y2 << o.colour).str();
  }
  std::string operator()(const FilledBox& o) const {
    return (Words("boxf") << o.x1 << o.y1 << o.x2 << o.y2 << o.colour).str();
  }
  std::string operator()(const Ellipse& o) const {
    return (Words("ellipse") << o.x << o.y << o.r << o.colour << o.aspect).str();
  }
  std::string operator()(const Disc& o) const {
    return (Words("disc") << o.x << o.y << o.r << o.colour).str();
  }
  std::string operator()(const Fill& o) const {
    return (Words("paint") << o.x << o.y << o.colour).str();
  }
  std::string operator()(const PaletteEntry& o) const {
    return (Words("palette") << o.index << o.red << o.green << o.blue).str();
  }
  std::string operator()(const Pause& o) const { return (Words("wait") << o.units).str(); }
  std::string operator()(const StartProgram& o) const { return Words("run").quoted(o.name).str(); }
  std::string operator()(const Halt&) const { return "stop"; }
};

}  // namespace

std::string format_real(Real value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  return text == "-0" ? "0" : text;
}

std::string describe(const Operation& operation, const ConsoleState& state) {
  return std::visit(Describer{state}, operation);
}

}  // namespace kuimaru::console
