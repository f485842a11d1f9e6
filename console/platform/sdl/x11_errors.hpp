#pragma once

// Xlib reports a failed request to a process-wide handler, whose default ends the program.

namespace kuimaru::console {

// Installs, once and before the window system is started, a handler that lets through the
// errors a window's end brings: a request to a window that is gone (the wake-up message SDL
// sends itself after a close, or any request after the window was destroyed from outside).
// Every other error goes to Xlib's own handler.
void tolerate_x_errors_of_a_lost_window();

// A request has found a window gone since the handler was installed or the last call.
bool take_lost_window();

}  // namespace kuimaru::console
