/*
 * Turns a message's English text, which is also its catalogue key, into the user's language and
 * puts the values in. localized looks the text up through catalogue_text in the language that
 * message_language gives, then filled replaces the placeholders; bilingual returns the English
 * result beside the localized one. The language is one setting for the process, asked of
 * user_language at first need unless set before.
 */
#include "console/message.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <vector>

#include "console/message_catalogue.hpp"

namespace kuimaru::console {
namespace {

// The language once asked or set, or -1 before then. Atomic: the end signals' watcher may
// write the last line while the run goes on.
std::atomic<int> chosen_language = -1;

// `format` with its values put in: "%s" takes the next value, "%2$s" the second, "%%" is "%".
std::string filled(std::string_view format, const std::vector<std::string_view>& values) {
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      text += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      text += '%';
      ++i;
      continue;
    }
    // For "%2$s", number becomes 2, end moves to the '$' and then to the 's', and place is 1, the
    // second value. next stays put: only a plain "%s" advances it.
    std::size_t place = next;
    std::size_t end = i + 1;
    if (format[end] != 's') {
      std::size_t number = 0;
      const auto [digits_end, error] =
          std::from_chars(format.data() + end, format.data() + format.size(), number);
      end = static_cast<std::size_t>(digits_end - format.data());
      if (error != std::errc{} || number == 0 || format.substr(end, 2) != "$s") {
        // Not a placeholder, such as "%d" or "%0$s": the '%' is copied alone and the loop goes on
        // with the character after it.
        text += format[i];
        continue;
      }
      place = number - 1;
      ++end;
    } else {
      ++next;
    }
    if (place < values.size()) {
      text += values[place];
    } else {
      // A placeholder without a value stays visible as written.
      text += format.substr(i, end + 1 - i);
    }
    i = end;
  }
  return text;
}

std::string filled(const char* format, std::initializer_list<MessageValue> values,
                   std::string MessageValue::*language) {
  // Without values the text is not parsed, so a "%%" in it stays doubled.
  if (values.size() == 0) return format;
  std::vector<std::string_view> texts;
  for (const MessageValue& value : values) texts.emplace_back(value.*language);
  return filled(std::string_view(format), texts);
}

}  // namespace

Language message_language() {
  int chosen = chosen_language.load();
  if (chosen < 0) {
    chosen = static_cast<int>(user_language());
    chosen_language.store(chosen);
  }
  return static_cast<Language>(chosen);
}

void set_message_language(Language language) {
  chosen_language.store(static_cast<int>(language));
}

const char* catalogue_text(const char* english, Language language) {
  if (language == Language::English) return english;
  // The binary search needs the catalogue sorted by english in strcmp's order; an entry out of
  // place may be missed, and its text then stays English.
  const auto entry = std::lower_bound(japanese_catalogue.begin(), japanese_catalogue.end(), english,
                                      [](const CatalogueEntry& entry, const char* key) {
                                        return std::strcmp(entry.english, key) < 0;
                                      });
  if (entry == japanese_catalogue.end() || std::strcmp(entry->english, english) != 0)
    return english;
  return entry->translation;
}

std::string localized(const char* english, std::initializer_list<MessageValue> values) {
  return filled(catalogue_text(english, message_language()), values, &MessageValue::localized);
}

Message bilingual(const char* english, std::initializer_list<MessageValue> values) {
  return {filled(english, values, &MessageValue::english), localized(english, values)};
}

}  // namespace kuimaru::console
