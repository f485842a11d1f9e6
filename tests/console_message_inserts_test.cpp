// A system's message with its inserts: the first filled, the others cut, no "%" left of them.

#include <gtest/gtest.h>

#include "console/message_inserts.hpp"

namespace kuimaru::console {
namespace {

// The expected texts fix the reading rules. A type between exclamation marks belongs to its
// insert, and the gap a cut insert leaves shrinks to one space: "%1!s! needs %2 from %3!d!." with
// "a" gives "a needs from .". "%10" is the tenth insert, not "%1" before a "0", so it is cut. "%0"
// ends the message, "%n" becomes a space, and a "%" with nothing after it stays.
TEST(MessageInserts, TheFirstIsFilledTheOthersCutAndTheEscapesRead) {
  // clang-format off
  const struct { const char* message; const char* first; const char* expected; } cases[] = {
      {"Bad EXE format for %1",                "KAZEMIRO.exe", "Bad EXE format for KAZEMIRO.exe"},
      {"%1 is not a valid Win32 application.", "KAZEMIRO.exe", "KAZEMIRO.exe is not a valid Win32 application."},
      {"Bad EXE format for %1",                "",             "Bad EXE format for"},
      {"%1!s! needs %2 from %3!d!.",           "a",            "a needs from ."},
      {"%10 and %1",                           "x",            "and x"},
      {"100%% done%0 and more",                "x",            "100% done"},
      {"One line.%nAnother%r%n",               "x",            "One line. Another"},
      {"Access is denied.\r\n",                "x",            "Access is denied."},
      {"%. %! %  end %",                       "x",            ". ! end %"},
      {"",                                     "x",            ""},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(filled_inserts(c.message, c.first), c.expected) << c.message;
}

}  // namespace
}  // namespace kuimaru::console
