#include "flow/trace.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kuimaru::flow {

// The line, clock included, is handed on in one write from a buffer kept for the next line.
// Each write starts with errno clear, so that a failure names its own cause.
void Trace::line(std::string_view text) {
  if (!out_) return;
  line_.clear();
  if (with_time_) {
    char digits[24];
    const auto ms = static_cast<long long>(std::floor(console_->now_ms()));
    line_ += '[';
    line_.append(digits, std::to_chars(digits, digits + sizeof digits, ms).ptr);
    line_ += "] ";
  }
  line_ += text;
  line_ += '\n';
  check();  // nothing more after a line that failed
  errno = 0;
  const auto size = static_cast<std::streamsize>(line_.size());
  if (out_->rdbuf()->sputn(line_.data(), size) != size) out_->setstate(std::ios::badbit);
  check();
}

void Trace::flush() {
  if (!out_) return;
  errno = 0;
  out_->flush();
  check();
}

void Trace::check() const {
  if (*out_) return;
  throw TraceError("cannot write " + where_ + ": " +
                   (errno != 0 ? std::strerror(errno) : "the write failed"));
}

}  // namespace kuimaru::flow
