#pragma once

// SDL's video subsystem, started on a driver that reaches a screen.

#include <string>

namespace kuimaru::console {

class SdlVideo {
 public:
  SdlVideo() = default;
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Throws std::runtime_error with the reason, naming the display tried, when no driver
  // reaches a screen.
  void start();

 private:
  bool init();
  // Whether a driver reached a screen; the reasons of those that did not are added to `reasons`.
  bool start_on_a_screen(std::string& reasons);

  bool started_ = false;
};

}  // namespace kuimaru::console
