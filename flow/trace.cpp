#include "flow/trace.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace kuimaru::flow {

// Each write starts with errno clear, so that a failure names its own cause.
void Trace::line(std::string_view text) {
  if (!out_) return;
  errno = 0;
  if (with_time_) *out_ << '[' << static_cast<long long>(std::floor(console_->now_ms())) << "] ";
  *out_ << text << '\n';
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
