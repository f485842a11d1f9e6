/*
 * Builds SDL key and close events by hand, pushes them onto SDL's queue and then wakes the window
 * so that it finds them.
 */
#include "console/platform/sdl/window_test_hooks.hpp"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "console/platform/sdl/window_id.hpp"

namespace kuimaru::console {
namespace {

void queue(const Backend& window, SDL_Event& event) {
  event.common.timestamp = SDL_GetTicks();
  if (SDL_PushEvent(&event) < 0)
    throw std::runtime_error(std::string("cannot queue an event: ") + SDL_GetError());
  // Comes after the push: woken earlier, the window could find the queue still empty and block
  // again.
  wake_sdl_window(window);
}

}  // namespace

void queue_function_key_down(const Backend& window, int key, bool repeat) {
  if (key < 1 || key > 5)
    throw std::invalid_argument("function key " + std::to_string(key) + " is outside 1 to 5");
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = sdl_window_id(window);
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  // SDL numbers F1 to F5 consecutively: key 3 gives SDL_SCANCODE_F1 + 2, which is F3.
  event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + key - 1);
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  queue(window, event);
}

void queue_close_request(const Backend& window, CloseRequest request) {
  SDL_Event event{};
  if (request == CloseRequest::Quit) {
    // A quit concerns the whole program, so its event has no window id to fill.
    event.type = SDL_QUIT;
  } else {
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = sdl_window_id(window);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
  }
  queue(window, event);
}

}  // namespace kuimaru::console
