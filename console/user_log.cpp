/*
 * Trims and extends a log's text, and passes a stream's characters on at once while gathering them
 * into whole lines for the user's log.
 */
#include "console/user_log.hpp"

#include <deque>

namespace kuimaru::console {

std::string log_with_line(std::string_view log, std::string_view line, std::size_t kept_lines) {
  std::deque<std::string_view> lines;
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    std::string_view kept = log.substr(start, end - start);
    // The CR goes because CR LF is added again below; otherwise each rewrite would lengthen the
    // line ends.
    if (kept.ends_with('\r')) kept.remove_suffix(1);
    lines.push_back(kept);
    start = end + 1;
  }
  lines.push_back(line);
  while (lines.size() > kept_lines) lines.pop_front();
  std::string text;
  for (const std::string_view kept : lines) (text += kept) += "\r\n";
  return text;
}

// No put area is set, so characters written singly arrive here one by one.
int LoggedLines::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const char character = traits_type::to_char_type(c);
  take({&character, 1});
  return out_ ? c : traits_type::eof();
}

std::streamsize LoggedLines::xsputn(const char* text, std::streamsize size) {
  take({text, static_cast<std::size_t>(size)});
  return out_ ? size : 0;
}

// An unfinished line stays in line_, unlogged.
int LoggedLines::sync() {
  out_.flush();
  return out_ ? 0 : -1;
}

void LoggedLines::take(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  // With "x" held over, "a\nb" notes "xa" and leaves "b" for the next call.
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
       text.remove_prefix(end + 1)) {
    line_ += text.substr(0, end);
    note_in_user_log(line_);
    line_.clear();
  }
  line_ += text;
}

}  // namespace kuimaru::console
