#pragma once

// The real window, on whichever window system the platform has. Only the platform's own
// window files know that system.

#include <memory>
#include <optional>
#include <string>

#include "console/backend.hpp"

namespace kuimaru::console {

// How a fullscreen or maximized window, larger than any whole factor of the screen, takes it:
// as large as it fits, sharply scaled, or at the largest whole factor, centred on black.
enum class FullscreenFit { Sharp, Whole };

struct WindowOptions {
  std::optional<int> scale;  // whole factor; default: the largest that fits the display
  bool fullscreen = false;   // at first; Alt+Enter and F11 switch it either way
  FullscreenFit fullscreen_fit = FullscreenFit::Sharp;
};

// Opens the window, or returns the reason why it cannot be opened.
struct OpenedWindow {
  std::unique_ptr<Backend> backend;
  std::string error;
};
OpenedWindow open_window(const WindowOptions& options);

}  // namespace kuimaru::console
