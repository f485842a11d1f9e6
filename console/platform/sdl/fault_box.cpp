#include "console/platform/sdl/fault_box.hpp"

#include <SDL.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace kuimaru::console {
namespace {

// SDL's X11 box draws through the font set of the locale that the environment names, so the
// UTF-8 text shows only in a UTF-8 locale; the C locale would leave the box blank.
void name_a_utf8_locale() {
  if (!std::setlocale(LC_CTYPE, "") || std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0)
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

}  // namespace

int show_sdl_fault_box(const char* caption, const char* text) {
  name_a_utf8_locale();
  // SDL's simple box is the error one with a single OK button; no window system of this
  // platform makes a box system-modal.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

}  // namespace kuimaru::console
