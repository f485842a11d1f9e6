#pragma once

// The requests to end the program that come from outside it (on POSIX systems SIGINT, SIGTERM
// and SIGHUP): each ends the run as the close button does, with everything written so far
// complete. The handler only notes the request; the run sees it at its next step, and a
// backend that blocks in its wait is woken. A run that cannot get to its next step (blocked
// on a display that does not answer, or on a trace that no one reads) is ended where it
// stands once `end_grace` has passed, with what it wrote so far kept.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kuimaru::console {

// What the program ends with when a request must end it where it stands.
enum class SignalledEnd {
  Normal,    // exit 0: for a window, being asked to end is the normal end
  CutShort,  // the run did not get to its end: 128 + the signal's number, as shells expect
};

// How long a request waits for the run to end in order.
inline constexpr std::chrono::milliseconds end_grace{900};

// One at a time: the handlers are in place from construction to destruction, and the ones
// before are put back at the end.
class EndSignals {
 public:
  explicit EndSignals(SignalledEnd end = SignalledEnd::Normal);
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // From now on `wake` is called, on a thread of its own, at every request; at once if one
  // has come already.
  void wake_with(std::function<void()> wake);

  // An end has been requested since construction.
  bool requested() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// The exit code of a run that a request cut short, 128 + the number of the signal that asked
// first; nothing when none has asked.
std::optional<int> cut_short_exit_code();

}  // namespace kuimaru::console
