// Texts from outside as messages quote them: every control byte spelled out, UTF-8 kept, and a
// long text cut between characters.

#include <gtest/gtest.h>

#include <string>

#include "console/shown_text.hpp"

namespace kuimaru {
namespace {

TEST(ShownText, ControlBytesAreSpelledOutAndALongTextIsCutBetweenCharacters) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string shown;
  };
  const std::size_t whole = std::string::npos;
  const Case cases[] = {
      {"/bin/sh\r", whole, "/bin/sh\\r"},
      {"a\tb\nc", whole, "a\\tb\\nc"},
      {std::string("\0\x01\x1f\x7f", 4), whole, "\\x00\\x01\\x1f\\x7f"},
      {"杭丸 ~", whole, "杭丸 ~"},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "abcd…"},
      {"ab杭", 3, "ab杭"},  // the character that begins within the limit is kept whole
      {"abc杭", 3, "abc…"},
      {"ab\r", 2, "ab…"},
      {"a\rb", 2, "a\\r…"},
  };
  for (const Case& c : cases) EXPECT_EQ(console::shown(c.text, c.limit), c.shown) << c.shown;
}

}  // namespace
}  // namespace kuimaru
