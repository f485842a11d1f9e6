/*
 * Gathers a stream's UTF-8 bytes until a line end comes, then turns each whole line into UTF-16
 * for the console. The constructor makes the object the stream's buffer and keeps the old one for
 * the destructor to put back. Characters and blocks both land in pending_, and write takes the
 * finished lines from its front. Once the console refuses a write, failed_ stays set.
 */
#include "console/platform/win32/console_lines.hpp"

#include <string_view>

namespace kuimaru::console {

ConsoleLines::ConsoleLines(std::ostream& stream, HANDLE console)
    : stream_(stream), original_(stream.rdbuf(this)), console_(console) {}

ConsoleLines::~ConsoleLines() {
  write(true);
  stream_.rdbuf(original_);
}

int ConsoleLines::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' && !write(false)) return traits_type::eof();
  return c;
}

std::streamsize ConsoleLines::xsputn(const char* text, std::streamsize size) {
  const std::string_view added(text, static_cast<std::size_t>(size));
  pending_ += added;
  if (added.find('\n') != std::string_view::npos && !write(false)) return 0;
  return size;
}

int ConsoleLines::sync() {
  return write(false) ? 0 : -1;
}

// Line by line, each converted whole: a character never falls apart between two writes.
bool ConsoleLines::write(bool all) {
  std::size_t start = 0;
  for (std::size_t end; !failed_ && start < pending_.size(); start = end) {
    const std::size_t line_end = pending_.find('\n', start);
    if (line_end == std::string::npos && !all) break;
    end = line_end == std::string::npos ? pending_.size() : line_end + 1;
    const int size = static_cast<int>(end - start);
    // UTF-16 never needs more units than UTF-8 has bytes, so `size` is room enough: "é\n" has 3
    // bytes and becomes 2 units, to which the line is then cut.
    std::wstring line(static_cast<std::size_t>(size), L'\0');
    line.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, pending_.data() + start, size, line.data(), size)));
    for (std::size_t at = 0; at < line.size() && !failed_;) {
      DWORD written = 0;
      // The console may take part of a line, so `at` moves on by what it took; a success with
      // nothing written counts as failure, or the loop would never end.
      failed_ = !WriteConsoleW(console_, line.data() + at, static_cast<DWORD>(line.size() - at),
                               &written, nullptr) ||
                written == 0;
      at += written;
    }
  }
  pending_.erase(0, start);
  return !failed_;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace kuimaru::console
