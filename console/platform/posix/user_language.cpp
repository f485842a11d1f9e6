#include <cstdlib>
#include <string_view>

#include "console/message.hpp"

namespace kuimaru::console {

// The locale of messages is the first of these that is set and not empty, as POSIX orders
// them; it names Japanese as "ja", "ja_JP", "ja_JP.UTF-8" or "ja@...". The C and POSIX
// locales, and every other language, give English.
Language user_language() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view locale(value);
    const bool japanese =
        locale.starts_with("ja") &&
        (locale.size() == 2 || std::string_view("_.@").find(locale[2]) != std::string_view::npos);
    return japanese ? Language::Japanese : Language::English;
  }
  return Language::English;
}

}  // namespace kuimaru::console
