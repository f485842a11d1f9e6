#pragma once

// SDL's video subsystem, started on a driver that reaches a screen.

#include <optional>
#include <string>

namespace kuimaru::console {

class SdlVideo {
 public:
  SdlVideo() = default;
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Returns the reason, naming the display tried, when no driver reaches a screen.
  std::optional<std::string> start();

 private:
  bool init();
  std::optional<std::string> start_on_a_screen();

  bool started_ = false;
};

}  // namespace kuimaru::console
