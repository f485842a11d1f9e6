#pragma once

// For the window's tests only: events queued for an open SDL window as the window system would
// deliver them, where the X server cannot be made to send them.

#include "console/backend.hpp"

namespace kuimaru::console {

// A key-down of F`key` (1 to 5), auto-repeated or not.
void queue_function_key_down(const Backend& window, int key, bool repeat);

// The close button's request, or the request to end the program.
enum class CloseRequest { CloseButton, Quit };
void queue_close_request(const Backend& window, CloseRequest request);

}  // namespace kuimaru::console
