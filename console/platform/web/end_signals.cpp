#include "console/end_signals.hpp"

// A page has no requests to end it from outside: closing its tab simply ends it, and the
// command-line build under node takes node's own handling of signals.

namespace kuimaru::console {

struct EndSignals::Watch {};

EndSignals::EndSignals(SignalledEnd) : watch_(std::make_unique<Watch>()) {}

EndSignals::~EndSignals() = default;

void EndSignals::wake_with(std::function<void()>) {}

bool EndSignals::requested() const {
  return false;
}

std::optional<int> cut_short_exit_code() {
  return std::nullopt;
}

}  // namespace kuimaru::console
