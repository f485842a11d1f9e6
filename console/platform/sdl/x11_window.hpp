#pragma once

// What the SDL window does in X terms where SDL does not: its legacy name, and an end that
// never waits on a window that is gone.

#include <SDL.h>

namespace kuimaru::console {

// Sets WM_NAME of `window`, when it is an X window, to `utf8_name` as compound text, the
// encoding those window managers decode; _NET_WM_NAME stays the UTF-8 that SDL sets.
void set_legacy_window_name(SDL_Window* window, const char* utf8_name);

// Destroys `window`. SDL hides a shown X window first and waits for the server to say that it
// is unmapped, which it never says of a window destroyed from outside (itself, or its window
// manager's frame): an unmap of its own, put first in the queue, ends that wait at once.
void destroy_without_waiting(SDL_Window* window);

}  // namespace kuimaru::console
