#pragma once

// What a user finds when no one saw standard error. A program started from a desktop's menu
// has no terminal: on Linux the desktop's journal keeps its standard error; on Windows nothing
// does, so the lines that say why something failed go to a log in the user's own folder as
// well.

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace kuimaru::console {

// Notes `line`, a whole message without its line end, in the user's log with the date and the
// time, where the platform keeps one (Windows: %LOCALAPPDATA%\kuimaru\kuimaru.log). A log that
// cannot be written costs the run nothing.
void note_in_user_log(std::string_view line);

// The newest lines the log keeps; older ones go as new ones come.
inline constexpr std::size_t user_log_lines = 100;

// `log`, the text of a log, with `line` added: every line ends in CR LF, as the system's own
// text files do, and only the newest `kept_lines` stay.
std::string log_with_line(std::string_view log, std::string_view line, std::size_t kept_lines);

// A stream for the lines a user must be able to find: each goes to `out` as it is written and,
// once whole, to the user's log.
class LoggedLines : public std::streambuf {
 public:
  explicit LoggedLines(std::ostream& out) : out_(out) {}

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  void take(std::string_view text);

  std::ostream& out_;
  std::string line_;  // the line so far
};

}  // namespace kuimaru::console
