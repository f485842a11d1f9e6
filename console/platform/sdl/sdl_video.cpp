#include "console/platform/sdl/sdl_video.hpp"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/message.hpp"
#include "console/platform/sdl/x11_errors.hpp"

namespace kuimaru::console {
namespace {

// Where the X driver looks for its server, for the reason a window cannot open.
std::string display_tried() {
  const char* display = std::getenv("DISPLAY");
  // TRANSLATORS: the X display a window was opened on, as DISPLAY names it.
  return display ? localized("display \"%s\"", {display}) : localized("DISPLAY is not set");
}

void add_reason(std::string& reasons, const std::string& reason) {
  reasons += (reasons.empty() ? "" : "; ") + reason;
}

// A variable of the environment set for SDL's start only, and put back as it was at once,
// while this is still the program's only thread: the user's settings stay untouched and a
// started program inherits them.
class VariableForTheStart {
 public:
  VariableForTheStart(const char* name, const char* value) : name_(name) {
    if (const char* set = std::getenv(name)) previous_ = set;
    ::setenv(name, value, 1);
  }
  ~VariableForTheStart() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  VariableForTheStart(const VariableForTheStart&) = delete;
  VariableForTheStart& operator=(const VariableForTheStart&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Where no session bus is named and none stands in the runtime folder, D-Bus would start
// one for the display (a child process, at every start) for SDL's input method, which a
// window that reads function keys alone never uses.
bool session_bus_would_be_launched() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return false;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  return !runtime || ::stat((std::string(runtime) + "/bus").c_str(), &bus) != 0 ||
         !S_ISSOCK(bus.st_mode);
}

}  // namespace

SdlVideo::~SdlVideo() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlVideo::start() {
  // Installed before SDL starts, so that it is also the handler SDL puts back at its end.
  tolerate_x_errors_of_a_lost_window();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface goes straight to the X server (shared memory where it can), not
  // through a GPU texture: exact, and no rendering threads for a screen that rarely changes.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A menu that waits for a key must not keep the display awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A click that brings the window to the front is a click on it too: a key cap clicked in a
  // window behind others is pressed, as on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    if (!init()) throw std::runtime_error(SDL_GetError());
    return;
  }
  std::string reasons;
  if (!start_on_a_screen(reasons))
    throw std::runtime_error(display_tried() + ": " +
                             (reasons.empty() ? localized("no video driver") : reasons));
}

// Left to itself SDL falls back on drivers that show nothing, and the program would run
// unseen; only those that reach a screen are tried, unless the user names one.
bool SdlVideo::start_on_a_screen(std::string& reasons) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string driver = SDL_GetVideoDriver(i);
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
    // Without a runtime folder there is no Wayland compositor to reach, and the Wayland
    // client library would print its own complaint before ours.
    if (driver == "wayland" && !std::getenv("XDG_RUNTIME_DIR")) {
      // In SDL's own words, as it gives the reasons of the other drivers.
      add_reason(reasons, "wayland not available");
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    const bool started = init();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) return true;
    add_reason(reasons, SDL_GetError());
  }
  return false;
}

bool SdlVideo::init() {
  // SDL's X11 start sets the locale from the environment to open an input method, and Xlib
  // then parses that locale's Compose table: half a megabyte of text for a UTF-8 locale,
  // though the window reads nothing but function keys. For the start the environment names
  // the C locale, whose table is empty. The program's own locale is not changed: SDL puts
  // back the one it found.
  const VariableForTheStart c_locale("LC_ALL", "C");
  // An address of no transport: D-Bus refuses it at once, and SDL goes on without the bus.
  // Only for X: another driver's libraries (the Wayland frame's) ask the bus for settings
  // that do show.
  std::optional<VariableForTheStart> no_session_bus;
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && std::strcmp(driver, "x11") == 0 && session_bus_would_be_launched())
    no_session_bus.emplace("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return started_;
}

}  // namespace kuimaru::console
