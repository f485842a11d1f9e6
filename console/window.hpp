#pragma once

// The real window. Only this part of the program knows SDL.

#include <memory>
#include <optional>
#include <string>

#include "console/backend.hpp"

namespace kuimaru::console {

struct WindowOptions {
  std::optional<int> scale;  // whole factor; default: the largest that fits the display
};

// Opens the window, or returns the reason why it cannot be opened.
struct OpenedWindow {
  std::unique_ptr<Backend> backend;
  std::string error;
};
OpenedWindow open_window(const WindowOptions& options);

// For the window's tests: events queued for the open window as the window system would
// deliver them, where the X server cannot be made to send them. A key-down of F`key` (1 to 5),
// auto-repeated or not; the close button's request, or the request to end the program.
enum class CloseRequest { CloseButton, Quit };
void queue_function_key_down(int key, bool repeat);
void queue_close_request(CloseRequest request);

}  // namespace kuimaru::console
