// The user's log: each line added with CR LF, the newest kept; and the stream whose lines go
// there, which passes everything on unchanged.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console/user_log.hpp"

namespace kuimaru::console {
namespace {

TEST(UserLog, ALineIsAddedWithCrLfAndOnlyTheNewestAreKept) {
  // clang-format off
  const struct { const char* log; const char* line; std::size_t kept; const char* expected; } cases[] = {
      {"",                       "new",  3, "new\r\n"},
      {"one\r\n",                "new",  3, "one\r\nnew\r\n"},
      {"one\ntwo\n",             "new",  3, "one\r\ntwo\r\nnew\r\n"},
      {"one\r\ntwo",             "new",  3, "one\r\ntwo\r\nnew\r\n"},
      {"one\r\ntwo\r\nthree\r\n", "new", 3, "two\r\nthree\r\nnew\r\n"},
      {"one\r\ntwo\r\nthree\r\n", "new", 1, "new\r\n"},
      {"\r\n",                   "new",  3, "\r\nnew\r\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(log_with_line(c.log, c.line, c.kept), c.expected)
        << testing::PrintToString(c.log) << " + " << c.line << ", " << c.kept << " kept";
  }
}

TEST(UserLog, TheLoggedStreamPassesEveryByteOnAsWritten) {
  std::ostringstream out;
  LoggedLines logged(out);
  std::ostream errors(&logged);
  errors << "kuimaru: cannot start 杭丸.exe: " << 42 << std::endl << "half";
  errors.put('!');
  EXPECT_TRUE(errors);
  EXPECT_EQ(out.str(), "kuimaru: cannot start 杭丸.exe: 42\nhalf!");
}

}  // namespace
}  // namespace kuimaru::console
