#pragma once

// What the SDL window does in X terms where SDL does not: its legacy name, an end that
// never waits on a window that is gone, and a wait that reads the X connection only when
// something has come.

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>

namespace kuimaru::console {

// Sets WM_NAME of `window`, when it is an X window, to `utf8_name` as compound text, the
// encoding those window managers decode; _NET_WM_NAME stays the UTF-8 that SDL sets.
void set_legacy_window_name(SDL_Window* window, const char* utf8_name);

// Destroys `window`. SDL hides a shown X window first and waits for the server to say that it
// is unmapped, which it never says of a window destroyed from outside (itself, or its window
// manager's frame): an unmap of its own, put first in the queue, ends that wait at once.
void destroy_without_waiting(SDL_Window* window);

// The SDL window's own use of its X connection, where SDL's costs a look at the socket or a
// round trip that nothing needs. SDL's pump reads the connection at every look, and a look
// that finds nothing is still two reads of the socket: the window looks only where Xlib holds
// events it has read already, and otherwise blocks on the connection's descriptor and on a
// wake of its own, pumping only once the connection is readable. SDL's update of a part of the
// window's surface goes through shared memory and waits for the server to have read it; a
// small part is put through the connection instead, which needs no wait.
class X11Connection {
 public:
  // Throws std::runtime_error when the wake cannot be made.
  X11Connection();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // Uses the connection of `window` from now on; false when it is no X window (another video
  // driver's), whose wait and updates stay SDL's.
  bool take(SDL_Window* window);
  // Before `window`, taken, is destroyed.
  void release();

  // Whether there are events to pump: read by Xlib already and not taken by SDL yet, or on the
  // connection. The connection is looked at no more than once a millisecond outside the wait:
  // the program checks for a key at every step, many times between two waits, and the wait
  // looks at it anyway.
  bool events_come();
  // Only those that Xlib has read already.
  bool events_read() const;
  // Blocks until the connection has something to read, `timeout_ms` passes (never when empty)
  // or wake() is called; whether the connection has something to read.
  bool wait(std::optional<int> timeout_ms);
  // Ends the wait that blocks now, or else the next one. Safe on any thread.
  void wake() const;

  // Hands `area` of the window's surface to the server, as SDL_UpdateWindowSurfaceRects does,
  // when it is small enough to go through the connection; false when it is not, and nothing
  // was sent.
  bool put(SDL_Surface* surface, const SDL_Rect& area);

 private:
  struct Server;
  std::unique_ptr<Server> server_;
  unsigned long flushed_through_ = 0;                // the last request sent by a flush of its own
  std::chrono::steady_clock::time_point looked_at_;  // the connection, last
  int wake_output_ = -1, wake_input_ = -1;
};

}  // namespace kuimaru::console
