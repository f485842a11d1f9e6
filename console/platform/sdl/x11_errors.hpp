#pragma once

// Xlib reports a failed request to a process-wide handler, whose default ends the program, and
// a lost connection to another, which ends it with Xlib's own text.

namespace kuimaru::console {

// Installs, once and before the window system is started, a handler that lets through the
// errors a window's end brings: a request to a window that is gone, or to its drawable (the
// wake-up message SDL sends itself after a close, or any request after the window was destroyed
// from outside, itself or through a parent). Every other error goes to Xlib's own handler. A
// connection to the display lost (killed from outside, or the server ended) ends the program
// with one line that says so, and exit 1.
void tolerate_x_errors_of_a_lost_window();

// A request has found a window gone since the handler was installed or the last call.
bool take_lost_window();

}  // namespace kuimaru::console
