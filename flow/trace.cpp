#include "flow/trace.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "console/message.hpp"

namespace kuimaru::flow {

namespace {

// Lines go on in writes of about this size: a few for a whole run, and short enough that a
// reader on a pipe sees them while the run goes on.
constexpr std::size_t hand_on_size = 16 * 1024;

}  // namespace

void Trace::line(std::string_view text) {
  line_written_by([text](std::string& line) { line += text; });
}

void Trace::begin_line() {
  check();  // nothing more after a write that failed
  if (!with_time_) return;
  char digits[24];
  const auto ms = static_cast<long long>(std::floor(console_->now_ms()));
  pending_ += '[';
  pending_.append(digits, std::to_chars(digits, digits + sizeof digits, ms).ptr);
  pending_ += "] ";
}

void Trace::end_line() {
  pending_ += '\n';
  if (pending_.size() >= hand_on_size) hand_on();
}

// Each write starts with errno clear, so that a failure names its own cause; nothing more is
// written after a write that failed.
void Trace::hand_on() {
  check();
  errno = 0;
  const auto size = static_cast<std::streamsize>(pending_.size());
  if (out_->rdbuf()->sputn(pending_.data(), size) != size) out_->setstate(std::ios::badbit);
  pending_.clear();
  check();
}

void Trace::flush() {
  if (!out_) return;
  hand_on();
  errno = 0;
  out_->flush();
  check();
}

void Trace::check() const {
  if (*out_) return;
  const std::string cause =
      errno != 0 ? std::strerror(errno) : console::localized("the write failed");
  if (file_ == "-") {
    throw TraceError(console::localized("cannot write the trace on standard output: %s", {cause}));
  }
  throw TraceError(console::localized("cannot write the trace %s: %s", {file_, cause}));
}

}  // namespace kuimaru::flow
