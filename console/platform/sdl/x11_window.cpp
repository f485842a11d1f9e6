#include "console/platform/sdl/x11_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kuimaru::console {
namespace {

bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void set_legacy_window_name(SDL_Window* window, const char* utf8_name) {
  SDL_SysWMinfo info;
  if (!x11_info(window, info)) return;
  char* names[] = {const_cast<char*>(utf8_name)};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(info.info.x11.display, names, 1, XCompoundTextStyle, &name) !=
      Success)
    return;
  XSetWMName(info.info.x11.display, info.info.x11.window, &name);
  XFree(name.value);
}

void destroy_without_waiting(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (x11_info(window, info)) {
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = info.info.x11.display;
    unmapped.xunmap.event = info.info.x11.window;
    unmapped.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &unmapped);
  }
  SDL_DestroyWindow(window);
}

}  // namespace kuimaru::console
