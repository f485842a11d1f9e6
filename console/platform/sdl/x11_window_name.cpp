/*
 * Converts a UTF-8 name through Xlib and stores it as the X window's WM_NAME.
 */
#include "console/platform/sdl/x11_window_name.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kuimaru::console {

void set_legacy_window_name(SDL_Window* window, const char* utf8_name) {
  SDL_SysWMinfo info;
  // SDL reads this version to tell which layout of `info` the caller has, so it is set before the
  // query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  char* names[] = {const_cast<char*>(utf8_name)};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(info.info.x11.display, names, 1, XCompoundTextStyle, &name) !=
      Success)
    return;
  XSetWMName(info.info.x11.display, info.info.x11.window, &name);
  XFree(name.value);
}

}  // namespace kuimaru::console
