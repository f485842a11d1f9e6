#pragma once

// The trace: one line for every step the flow performs and every event (a state entered, a
// press taken or dropped), optionally with the console's clock in milliseconds.

#include <ostream>
#include <string_view>

#include "console/console.hpp"

namespace kuimaru::flow {

class Trace {
 public:
  Trace() = default;  // writes nothing
  Trace(std::ostream& out, bool with_time, const console::Console& console)
      : out_(&out), with_time_(with_time), console_(&console) {}

  bool enabled() const { return out_ != nullptr; }
  void line(std::string_view text);

 private:
  std::ostream* out_ = nullptr;
  bool with_time_ = false;
  const console::Console* console_ = nullptr;
};

}  // namespace kuimaru::flow
