#pragma once

// What the SDL window's test hooks need of it, and nothing else needs.

#include <cstdint>

#include "console/backend.hpp"

namespace kuimaru::console {

// SDL's id of the window that `window` (opened by open_window) shows.
std::uint32_t sdl_window_id(const Backend& window);

// Ends the wait of `window` once an event is queued for it from another thread: the window
// waits on its X connection, not on SDL's queue.
void wake_sdl_window(const Backend& window);

}  // namespace kuimaru::console
