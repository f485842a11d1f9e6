#include "flow/trace.hpp"

#include <cmath>

namespace kuimaru::flow {

void Trace::line(std::string_view text) {
  if (!out_) return;
  if (with_time_) *out_ << '[' << static_cast<long long>(std::floor(console_->now_ms())) << "] ";
  // Flushed line by line, so that whoever watches the trace sees each step as it happens.
  *out_ << text << std::endl;
}

}  // namespace kuimaru::flow
