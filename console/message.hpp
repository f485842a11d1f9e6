#pragma once

// The program's messages (the help, the version's text, every "kuimaru: ..." line) in the
// user's language: English, or Japanese from the catalogue compiled in from
// packaging/po/ja.po. A message is looked up by its English text, which has "%s" where its
// values go; a translation may take them in another order ("%2$s"). The values (file names,
// numbers, the system's own reasons) go in as they are. The trace and the script are no
// messages: they stay English.

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kuimaru::console {

enum class Language { English, Japanese };

// The user's language as the platform tells it: on POSIX systems the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, Japanese when it names ja (ja_JP.UTF-8); on
// Windows the user's UI language. English for every other. Each platform's own.
Language user_language();

// The language the messages are given in: the user's, asked once, unless set otherwise.
Language message_language();
void set_message_language(Language language);

// A message in English, the trace's language, and in the message language.
struct Message {
  std::string english;
  std::string localized;
};

// A value put into a message: a text or a number, the same in both languages, or a message of
// its own, each language's text in that language's.
struct MessageValue {
  MessageValue(std::string_view text) : english(text), localized(text) {}
  MessageValue(const char* text) : MessageValue(std::string_view(text)) {}
  MessageValue(const std::string& text) : MessageValue(std::string_view(text)) {}
  MessageValue(const Message& message) : english(message.english), localized(message.localized) {}
  template <std::integral Number>
  requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) MessageValue(Number number)
      : MessageValue(std::to_string(number)) {}

  std::string english;
  std::string localized;
};

// `english` in the message language, with its values put in. A text without values is given
// as it stands.
std::string localized(const char* english, std::initializer_list<MessageValue> values = {});

// `english` in both languages, with its values put in.
Message bilingual(const char* english, std::initializer_list<MessageValue> values = {});

// The catalogue's text for `english` in `language` as it stands, "%s" and all, or `english`
// itself where the catalogue has none: for a line made where nothing may be allocated.
const char* catalogue_text(const char* english, Language language);

// Marks `english` as a message where it is written down, for the catalogue's tools; it is
// looked up where it is used.
constexpr const char* message_key(const char* english) {
  return english;
}

}  // namespace kuimaru::console
