#include "console/platform/sdl/x11_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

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

// A part that goes through the connection rather than through shared memory: at most 256 KB of
// pixels, which the socket takes in about the time of the round trip it saves.
constexpr long largest_put = 256 * 1024;
constexpr auto look_interval = std::chrono::milliseconds(1);

struct X11Connection::Server {
  Display* display;
  ::Window window;
  GC gc;
  // The window's visual, asked of the server at the first put.
  std::optional<XWindowAttributes> attributes;
};

X11Connection::X11Connection() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("the window's wait cannot be made: ") +
                             std::strerror(errno));
  wake_output_ = ends[0];
  wake_input_ = ends[1];
}

X11Connection::~X11Connection() {
  release();
  ::close(wake_input_);
  ::close(wake_output_);
}

bool X11Connection::take(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11_info(window, info)) return false;
  Display* display = info.info.x11.display;
  const ::Window x_window = info.info.x11.window;
  server_ = std::make_unique<Server>(
      Server{display, x_window, XCreateGC(display, x_window, 0, nullptr), std::nullopt});
  return true;
}

void X11Connection::release() {
  if (!server_) return;
  XFreeGC(server_->display, server_->gc);
  server_.reset();
}

bool X11Connection::events_read() const {
  return XQLength(server_->display) > 0;
}

bool X11Connection::events_come() {
  if (events_read()) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now - looked_at_ < look_interval) return false;
  looked_at_ = now;
  pollfd ready{ConnectionNumber(server_->display), POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

bool X11Connection::wait(std::optional<int> timeout_ms) {
  // What SDL asked of the server must reach it before the wait for its answer. A flush reads
  // the connection too, so it is left out where nothing can be unsent: the server has
  // processed every request, or the last flush of its own sent them all.
  Display* display = server_->display;
  const unsigned long last_request = XNextRequest(display) - 1;
  if (last_request != XLastKnownRequestProcessed(display) && last_request != flushed_through_) {
    XFlush(display);
    flushed_through_ = last_request;
    // The flush reads what has come, into Xlib's queue: the connection may be empty now.
    if (events_read()) return true;
  }
  pollfd ready[] = {{ConnectionNumber(display), POLLIN, 0}, {wake_output_, POLLIN, 0}};
  const int polled = ::poll(ready, 2, timeout_ms.value_or(-1));
  looked_at_ = std::chrono::steady_clock::now();
  if (polled <= 0) return false;
  if (ready[1].revents != 0) {
    char woken[16];
    while (::read(wake_output_, woken, sizeof woken) > 0) {
    }
  }
  return ready[0].revents != 0;
}

void X11Connection::wake() const {
  const char woken = 1;
  // A full pipe wakes the wait already.
  [[maybe_unused]] const auto written = ::write(wake_input_, &woken, 1);
}

bool X11Connection::put(SDL_Surface* surface, const SDL_Rect& area) {
  if (long{area.w} * area.h * surface->format->BytesPerPixel > largest_put) return false;
  Display* display = server_->display;
  if (!server_->attributes) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, server_->window, &attributes)) return false;
    server_->attributes = attributes;
  }
  // The surface is in the window's own format (SDL made it so): an image of the window's visual
  // over its pixels, which stay SDL's.
  XImage* image = XCreateImage(
      display, server_->attributes->visual, static_cast<unsigned>(server_->attributes->depth),
      ZPixmap, 0, static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
      static_cast<unsigned>(surface->h), 32, surface->pitch);
  if (!image) return false;
  // The pixels are in this machine's byte order, whatever the server's is.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (image->bits_per_pixel != surface->format->BitsPerPixel) {
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  XPutImage(display, server_->window, server_->gc, image, area.x, area.y, area.x, area.y,
            static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display);
  flushed_through_ = XNextRequest(display) - 1;
  return true;
}

}  // namespace kuimaru::console
