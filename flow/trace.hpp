#pragma once

// The trace: one line for every step the flow performs and every event (a state entered, a
// press taken or dropped), optionally with the console's clock in milliseconds.

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"

namespace kuimaru::flow {

// The trace cannot be written whole; the message names its file and the cause.
class TraceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Trace {
 public:
  Trace() = default;  // writes nothing
  // `file` is the trace's file as the user named it, "-" for standard output, for messages.
  Trace(std::ostream& out, std::string file, bool with_time, const console::Console& console)
      : out_(&out), file_(std::move(file)), with_time_(with_time), console_(&console) {}

  bool enabled() const { return out_ != nullptr; }
  // The lines are gathered and handed on in large writes; each throws TraceError once they
  // can no longer be written.
  void line(std::string_view text);
  // The same for a line that `write` appends to the string it is given, in place.
  template <typename Write>
  void line_written_by(Write write) {
    if (!out_) return;
    begin_line();
    write(pending_);
    end_line();
  }
  // Hands the lines gathered so far on to the trace's reader.
  void flush();

 private:
  void begin_line();
  void end_line();
  void hand_on();
  void check() const;

  std::ostream* out_ = nullptr;
  std::string file_;
  bool with_time_ = false;
  const console::Console* console_ = nullptr;
  std::string pending_;  // lines not yet handed to `out_`
};

}  // namespace kuimaru::flow
