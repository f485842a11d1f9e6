#pragma once

// The real window, on whichever window system the platform has. Only the platform's own
// window files know that system.

#include <memory>
#include <optional>
#include <string>

#include "console/backend.hpp"

namespace kuimaru::console {

struct WindowOptions {
  std::optional<int> scale;  // whole factor; default: the largest that fits the display
  bool fullscreen = false;   // at first; Alt+Enter and F11 switch it either way
};

// Opens the window, or returns the reason why it cannot be opened.
struct OpenedWindow {
  std::unique_ptr<Backend> backend;
  std::string error;
};
OpenedWindow open_window(const WindowOptions& options);

}  // namespace kuimaru::console
