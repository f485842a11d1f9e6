#include "console/message_inserts.hpp"

#include <cctype>

namespace kuimaru::console {
namespace {

bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The text with its runs of blanks made one, and none at either end.
std::string tidied(std::string_view text) {
  std::string tidy;
  for (const char c : text) {
    if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
    tidy += c;
  }
  if (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  return tidy;
}

}  // namespace

std::string filled_inserts(std::string_view message, std::string_view first) {
  std::string text;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' || c == '\n' || c == '\t') {
      text += ' ';
      continue;
    }
    if (c != '%' || i + 1 == message.size()) {
      text += c;
      continue;
    }
    const char escape = message[++i];
    if (escape == '0') break;
    if (escape == 'n' || escape == 'r' || escape == 't') {
      text += ' ';
    } else if (is_digit(escape)) {
      // %1 to %99, perhaps with a format after it: "%1!s!".
      int number = escape - '0';
      if (i + 1 < message.size() && is_digit(message[i + 1]))
        number = number * 10 + message[++i] - '0';
      if (i + 1 < message.size() && message[i + 1] == '!') {
        const std::size_t closing = message.find('!', i + 2);
        if (closing != std::string_view::npos) i = closing;
      }
      if (number == 1) text += first;
    } else {
      text += escape;  // "%%", "%.", "%!" and "% " stand for their character
    }
  }
  return tidied(text);
}

}  // namespace kuimaru::console
