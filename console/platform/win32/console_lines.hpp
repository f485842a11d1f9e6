#pragma once

// A Windows console takes text as UTF-16, never UTF-8 bytes: the C runtime's writes, a byte at
// a time for standard error, become one wrong glyph per byte there, in every code page.

#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace kuimaru::console {

// While it lives, `stream` writes to the console `console` in whole lines of UTF-16; what is
// left of a line at the end is written then. A text that is not valid UTF-8 shows U+FFFD
// where it is not.
class ConsoleLines : public std::streambuf {
 public:
  ConsoleLines(std::ostream& stream, HANDLE console);
  ~ConsoleLines() override;
  ConsoleLines(const ConsoleLines&) = delete;
  ConsoleLines& operator=(const ConsoleLines&) = delete;

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  // Writes the whole lines written so far, with `all` the rest too; whether the console took
  // them.
  bool write(bool all);

  std::ostream& stream_;
  std::streambuf* original_;
  HANDLE console_;
  std::string pending_;  // UTF-8, from the last line end on
  bool failed_ = false;
};

// Whether `handle` is a console's, to which text goes as UTF-16.
bool is_console(HANDLE handle);

}  // namespace kuimaru::console
