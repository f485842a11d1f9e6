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

// The insert "%<number>" at `at` (its digits, and the format after it: "%1!s!"), as `first`
// when it is the first, else nothing; gives where the text goes on.
std::size_t take_insert(std::string_view message, std::size_t at, std::string_view first,
                        std::string& text) {
  int number = message[at] - '0';
  if (at + 1 < message.size() && is_digit(message[at + 1]))
    number = number * 10 + message[++at] - '0';
  if (at + 1 < message.size() && message[at + 1] == '!') {
    const std::size_t closing = message.find('!', at + 2);
    if (closing != std::string_view::npos) at = closing;
  }
  if (number == 1) text += first;
  return at + 1;
}

}  // namespace

std::string filled_inserts(std::string_view message, std::string_view first) {
  std::string text;
  for (std::size_t i = 0; i < message.size();) {
    const char c = message[i];
    if (c != '%' || i + 1 == message.size()) {
      text += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
      ++i;
      continue;
    }
    const char escape = message[i + 1];
    if (escape == '0') break;
    if (is_digit(escape)) {
      i = take_insert(message, i + 1, first, text);
      continue;
    }
    // "%n", "%r" and "%t" are line ends and a tab; "%%", "%.", "%!" and "% " their character.
    text += escape == 'n' || escape == 'r' || escape == 't' ? ' ' : escape;
    i += 2;
  }
  return tidied(text);
}

}  // namespace kuimaru::console
