#pragma once

// The requests to end the program that come from outside it (on POSIX systems SIGINT, SIGTERM
// and SIGHUP): each ends the run as the close button does, with everything written so far
// complete. The handler only notes the request; the run sees it at its next step, and a
// backend that blocks in its wait is woken.

#include <functional>
#include <memory>

namespace kuimaru::console {

// One at a time: the handlers are in place from construction to destruction, and the ones
// before are put back at the end.
class EndSignals {
 public:
  EndSignals();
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

}  // namespace kuimaru::console
