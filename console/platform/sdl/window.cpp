// The window on SDL2 (X11 or Wayland).

#include "console/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "console/message.hpp"
#include "console/platform/sdl/sdl_video.hpp"
#include "console/platform/sdl/window_icon.hpp"
#include "console/platform/sdl/window_id.hpp"
#include "console/platform/sdl/x11_errors.hpp"
#include "console/platform/sdl/x11_window.hpp"
#include "console/window_base.hpp"
#include "console/window_opening.hpp"

namespace kuimaru::console {
namespace {

constexpr const char* caption = "杭丸体験版";
// The opening's first screen comes within a millisecond or two of the window.
constexpr double first_events_kept_ms = 50;

class Window final : public WindowBase {
 public:
  Window() = default;
  ~Window() override {
    close();
    stop_end_signals();  // they wake through the video subsystem's queue
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Throws std::runtime_error with SDL's reason when the window cannot be made.
  void open(const WindowOptions& options) {
    check_scale(options);
    video_.start();
    // The watcher wakes a wait wherever it stands, even one about to block when the signal came.
    wake_on_end_signals([this] {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      wake();
    });
    window_ = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               picture_width, picture_height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw std::runtime_error(SDL_GetError());
    set_window_icon(window_);
    id_ = SDL_GetWindowID(window_);
    on_x11_ = x11_.take(window_);
    // What a window closed before this one left behind on its own connection is not this one's.
    take_lost_window();
    set_legacy_window_name(window_, caption);
    set_fullscreen_fit(options.fullscreen_fit);
    place(options.scale, {});
    if (options.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    chosen_scale_ = options.scale;
    frame_pending_ = !options.fullscreen;
    SDL_ShowWindow(window_);
    place_in_frame();
    opened_ms_ = now_ms();
  }

  void close() override {
    if (!window_) return;
    x11_.release();
    on_x11_ = false;
    destroy_without_waiting(window_);
    window_ = nullptr;
  }

  std::uint32_t id() const { return id_; }

  // Ends the wait after an event is queued from another thread: on X the window waits on its
  // connection, not on SDL's queue.
  void wake() const { x11_.wake(); }

 private:
  bool is_open() const override { return window_ != nullptr; }

  void present(PixelRect damage) override { present(damage, false); }

  void handle_events() override {
    // Until the first picture is in the window its events keep, for a few refreshes at most:
    // SDL's handling of the first ones (the focus, the keymap, the exposure) asks the server a
    // dozen times, which would come before the picture. A wait handles them at once.
    if (!presented_ && now_ms() - opened_ms_ < first_events_kept_ms) return;
    if (!on_x11_) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) handle(event);
    } else if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x11_.events_come()) {
      pump_and_handle();
    }
    place_in_frame();
    if (take_lost_window()) close_requested();
  }

  // Blocks until an event arrives, the time is up or a signal breaks the wait.
  void wait_for_event(std::optional<int> timeout_ms) override {
    if (!on_x11_) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout_ms.value_or(-1))) handle(event);
      return;
    }
    // On X the connection is read only once it has something to read.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x11_.events_read() || x11_.wait(timeout_ms))
      pump_and_handle();
  }

  void pump_and_handle() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      handle(event);
  }

  // The window manager's frame around the window, in the desktop's units.
  struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
  };

  // Sizes the window for `asked` (default, or when it does not fit: the largest scale whose
  // window, `frame` included, fits the usable part of its display) and centres it there, frame
  // and all.
  void place(std::optional<int> asked, const Frame& frame) {
    // Window sizes are in the desktop's units, which on a high-density display are several
    // drawable pixels each; the scale is one of drawable pixels.
    int drawable_width = 0, drawable_height = 0, desktop_width = 0, desktop_height = 0;
    SDL_GetWindowSizeInPixels(window_, &drawable_width, &drawable_height);
    SDL_GetWindowSize(window_, &desktop_width, &desktop_height);
    const double density =
        drawable_width > 0 && desktop_width > 0 ? double(drawable_width) / desktop_width : 1.0;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect usable{};
    const bool usable_known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
    const int fitting =
        usable_known ? framed_fitting_scale(static_cast<int>(usable.w * density),
                                            static_cast<int>(usable.h * density),
                                            static_cast<int>((frame.left + frame.right) * density),
                                            static_cast<int>((frame.top + frame.bottom) * density))
                     : asked.value_or(1);
    const int scale = scale_to_open_at(asked, fitting);
    const int width = static_cast<int>(std::ceil(picture_width * scale / density));
    const int height = static_cast<int>(std::ceil(picture_height * scale / density));
    SDL_SetWindowSize(window_, width, height);
    placed_width_ = picture_width * scale;
    placed_height_ = picture_height * scale;
    // Smaller, the window would crop the screen.
    SDL_SetWindowMinimumSize(window_, static_cast<int>(std::ceil(picture_width / density)),
                             static_cast<int>(std::ceil(picture_height / density)));
    // Centred on the usable part of the display, its frame's top left corner kept on it; the
    // position is the drawable area's.
    if (usable_known) {
      SDL_SetWindowPosition(
          window_, frame.left + centred_start(usable.x, usable.w, width + frame.left + frame.right),
          frame.top + centred_start(usable.y, usable.h, height + frame.top + frame.bottom));
    }
    set_refresh_rate(display_refresh_rate(display));
  }

  // A window manager frames the window some time after it is shown, and says how wide the
  // frame is later still: once it has, the window is placed again counting the frame.
  void place_in_frame() {
    if (!frame_pending_) return;
    Frame frame;
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
            0 ||
        frame.top + frame.left + frame.bottom + frame.right == 0)
      return;
    frame_pending_ = false;
    place(chosen_scale_, frame);
  }

  static int display_refresh_rate(int display) {
    SDL_DisplayMode mode{};
    return SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (!event.key.repeat) key_down(event.key.keysym);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // A touch comes as a left click too.
        if (event.button.windowID == id_ && event.button.button == SDL_BUTTON_LEFT)
          clicked_at(event.button.x, event.button.y);
        break;
      case SDL_QUIT:
        close_requested();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == id_) handle_window_event(event.window.event);
        break;
      default:
        break;
    }
  }

  // With Alt or Ctrl held a function key means something else on the desktop, never a press
  // here; Alt+F4 closes the window even where no window manager does it, and once the program
  // has halted Esc does too. Shift gives the keys no other meaning, so Shift+F1 is F1 as it is
  // for the Windows window.
  void key_down(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    if ((alt && key.scancode == SDL_SCANCODE_F4) ||
        (has_halted() && key.scancode == SDL_SCANCODE_ESCAPE)) {
      close_requested();
    } else if ((alt && key.scancode == SDL_SCANCODE_RETURN) || key.scancode == SDL_SCANCODE_F11) {
      const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (!alt && (key.mod & KMOD_CTRL) == 0 && key.scancode >= SDL_SCANCODE_F1 &&
               key.scancode <= SDL_SCANCODE_F5) {
      key_pressed(key.scancode - SDL_SCANCODE_F1 + 1);
    }
  }

  // Fullscreen or maximized, the window is larger than a whole factor allows: the screen
  // fills it, sharply scaled unless the user chose the whole factor. Whether the scaling
  // changed.
  bool fit_scaling(int width, int height) {
    constexpr Uint32 filling = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED;
    return fit_scaling_to(width, height, (SDL_GetWindowFlags(window_) & filling) != 0);
  }

  // The mouse's position is in the desktop's units, the scaling in drawable pixels. A click
  // finds the screen as the window is now, which is then drawn so.
  void clicked_at(int x, int y) {
    int drawable_width = 0, drawable_height = 0, desktop_width = 0, desktop_height = 0;
    SDL_GetWindowSizeInPixels(window_, &drawable_width, &drawable_height);
    SDL_GetWindowSize(window_, &desktop_width, &desktop_height);
    if (desktop_width <= 0 || desktop_height <= 0) return;
    if (fit_scaling(drawable_width, drawable_height)) present_all();
    clicked(static_cast<int>(std::int64_t{x} * drawable_width / desktop_width),
            static_cast<int>(std::int64_t{y} * drawable_height / desktop_height));
  }

  void handle_window_event(Uint8 event) {
    if (event == SDL_WINDOWEVENT_CLOSE)
      close_requested();
    else if (event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_SIZE_CHANGED)
      present_all();
  }

  void present_all() { present({0, 0, picture_width, picture_height}, true); }

  // Scales `damage` of the composed screen into the window's surface and hands exactly that
  // part to the display. With `whole`, the black border is laid first and everything is
  // handed over.
  void present(PixelRect damage, bool whole) {
    SDL_Surface* surface = drawable_surface();
    if (!surface) return;
    // The first picture, and a window drawn at another scaling, are drawn whole.
    if (fit_scaling(surface->w, surface->h) || !presented_) {
      damage = {0, 0, picture_width, picture_height};
      whole = true;
    }
    const PixelRect area = scaling().window_area(damage);

    if (whole) fill_borders(surface);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
      throw std::runtime_error(localized("the window cannot be drawn: %s", {SDL_GetError()}));
    copy_into(surface, area);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    presented_ = true;
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else if (!area.empty()) {
      const SDL_Rect changed{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
      if (!on_x11_ || !x11_.put(surface, changed))
        SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
  }

  // Black where the scaled screen does not reach; the screen's own pixels are drawn once.
  void fill_borders(SDL_Surface* surface) const {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const PixelRect& border : scaling().borders()) {
      if (border.empty()) continue;
      const SDL_Rect rect{border.x0, border.y0, border.x1 - border.x0, border.y1 - border.y0};
      SDL_FillRect(surface, &rect, black);
    }
  }

  // The window's surface at its present size. A size whose surface does not fit in memory, or
  // one larger than drawable_size_allowed says, goes back to the last size that was drawn,
  // where the screen stays centred at its scale; until that takes effect nothing is drawn.
  SDL_Surface* drawable_surface() {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    SDL_Surface* surface =
        drawable_size_allowed(width, height) ? SDL_GetWindowSurface(window_) : nullptr;
    if (surface) {
      SDL_GetWindowSize(window_, &drawn_width_, &drawn_height_);  // in the desktop's units
      return surface;
    }
    if (drawn_width_ == 0)
      throw std::runtime_error(localized("the window cannot be drawn: %s", {SDL_GetError()}));
    SDL_SetWindowSize(window_, drawn_width_, drawn_height_);
    return nullptr;
  }

  // The window's surface covers all of it, black and all: a window made larger from outside
  // than every display together shows (and than the scale asked for needs) would hold memory
  // for pixels that no one sees, a gigabyte at 16384 x 16384.
  bool drawable_size_allowed(int width, int height) const {
    if (!surface_size_countable(width, height)) return false;
    SDL_Rect displays{};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&displays, &bounds, &displays);
    }
    int desktop_width = 0, desktop_height = 0;
    SDL_GetWindowSize(window_, &desktop_width, &desktop_height);
    // The displays' bounds are in the desktop's units.
    const double density = desktop_width > 0 ? double(width) / desktop_width : 1.0;
    return width <= std::max(static_cast<int>(displays.w * density), placed_width_) &&
           height <= std::max(static_cast<int>(displays.h * density), placed_height_);
  }

  void copy_into(SDL_Surface* surface, PixelRect area) {
    if (area.empty()) return;
    auto* target = static_cast<std::byte*>(surface->pixels) +
                   std::ptrdiff_t{area.y0} * surface->pitch +
                   std::ptrdiff_t{area.x0} * surface->format->BytesPerPixel;
    if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
      scaling().draw(frame(), area, target, surface->pitch);
      return;
    }
    const int width = area.x1 - area.x0, height = area.y1 - area.y0;
    const int pitch = width * static_cast<int>(sizeof(Pixel));
    converted_.resize(std::size_t(width) * std::size_t(height));
    scaling().draw(frame(), area, reinterpret_cast<std::byte*>(converted_.data()), pitch);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_XRGB8888, converted_.data(), pitch,
                      surface->format->format, target, surface->pitch);
  }

  X11Connection x11_;  // the end signals wake its wait
  bool on_x11_ = false;
  SdlVideo video_;
  SDL_Window* window_ = nullptr;
  Uint32 id_ = 0;
  int drawn_width_ = 0, drawn_height_ = 0;
  int placed_width_ = 0, placed_height_ = 0;  // in drawable pixels, at the scale it was placed at
  std::optional<int> chosen_scale_;           // on the command line
  bool frame_pending_ = false;                // until the window is placed counting its frame
  bool presented_ = false;                    // a picture has been handed to the display
  double opened_ms_ = 0;
  // The widened area in a surface of another pixel format, before its conversion.
  std::vector<Pixel> converted_;
};

}  // namespace

OpenedWindow open_window(const WindowOptions& options) {
  return open_platform_window<Window>(options);
}

std::uint32_t sdl_window_id(const Backend& window) {
  return dynamic_cast<const Window&>(window).id();
}

void wake_sdl_window(const Backend& window) {
  dynamic_cast<const Window&>(window).wake();
}

}  // namespace kuimaru::console
