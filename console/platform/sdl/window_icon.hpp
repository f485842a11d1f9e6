#pragma once

// The icon of the SDL window: title bars, task bars and window switchers show the mascot.

struct SDL_Window;

namespace kuimaru::console {

// Gives `window` the program's icon. A window without its icon is still of use, so a surface
// that cannot be made leaves the window manager's generic one.
void set_window_icon(SDL_Window* window);

}  // namespace kuimaru::console
