#pragma once

// The legacy name of an X window, which window managers older than the UTF-8 one read.

#include <SDL.h>

namespace kuimaru::console {

// Sets WM_NAME of `window`, when it is an X window, to `utf8_name` as compound text, the
// encoding those window managers decode; _NET_WM_NAME stays the UTF-8 that SDL sets.
void set_legacy_window_name(SDL_Window* window, const char* utf8_name);

}  // namespace kuimaru::console
