#pragma once

// The real window's clock, alike on every platform: real milliseconds since the window
// began to open.

#include <chrono>
#include <optional>
#include <thread>

namespace kuimaru::console {

class WindowClock {
 public:
  double now_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened_)
        .count();
  }

  // Once the window is gone nothing can arrive any more; a pause still lasts its time.
  void sleep_until(std::optional<double> deadline_ms) const {
    if (deadline_ms && *deadline_ms > now_ms()) {
      std::this_thread::sleep_for(
          std::chrono::duration<double, std::milli>(*deadline_ms - now_ms()));
    }
  }

 private:
  std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
};

}  // namespace kuimaru::console
