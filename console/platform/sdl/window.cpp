// The window on SDL2 (X11 or Wayland).

#include "console/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "console/end_signals.hpp"
#include "console/message.hpp"
#include "console/platform/sdl/sdl_video.hpp"
#include "console/platform/sdl/window_icon.hpp"
#include "console/platform/sdl/window_id.hpp"
#include "console/platform/sdl/x11_errors.hpp"
#include "console/platform/sdl/x11_window_name.hpp"
#include "console/window_clock.hpp"
#include "console/window_layout.hpp"
#include "console/window_opening.hpp"

namespace kuimaru::console {
namespace {

constexpr const char* caption = "杭丸体験版";

class Window final : public Backend {
 public:
  Window() = default;
  ~Window() override { close(); }

  // Throws std::runtime_error with SDL's reason when the window cannot be made.
  void open(const WindowOptions& options) {
    if (options.scale && *options.scale < 1) {
      throw std::runtime_error("the scale " + std::to_string(*options.scale) +
                               " is not a whole factor of at least 1");
    }
    video_.start();
    // The watcher wakes a wait wherever it stands, even one about to block when the signal came.
    end_signals_.wake_with([] {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    window_ = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               picture_width, picture_height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw std::runtime_error(SDL_GetError());
    set_window_icon(window_);
    id_ = SDL_GetWindowID(window_);
    // What a window closed before this one left behind on its own connection is not this one's.
    take_lost_window();
    set_legacy_window_name(window_, caption);
    place(options.scale, {});
    if (options.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    chosen_scale_ = options.scale;
    fullscreen_fit_ = options.fullscreen_fit;
    frame_pending_ = !options.fullscreen;
    SDL_ShowWindow(window_);
    place_in_frame();
    present_all();
  }

  double now_ms() const override { return clock_.now_ms(); }

  void show(const Picture& picture, const TextLayer& text, PixelRect damage) override {
    if (!window_ || damage.empty()) return;
    compose(picture, text, damage, frame_.data());
    present(damage, false);
  }

  void poll(std::deque<int>& presses) override {
    if (!window_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, presses);
    place_in_frame();
    if (take_lost_window()) close_requested_ = true;
  }

  void wait(std::optional<double> deadline_ms, std::deque<int>& presses) override {
    if (!window_) return clock_.sleep_until(deadline_ms);
    // A deadline that has come already still waits for the next refresh of the display, so
    // that pauses of no length do not spin.
    if (deadline_ms && *deadline_ms <= now_ms()) deadline_ms = next_refresh_ms();
    const std::size_t pending = presses.size();
    poll(presses);
    while (!closed() && presses.size() == pending) {
      int timeout_ms = -1;
      if (deadline_ms) {
        const double left_ms = *deadline_ms - now_ms();
        if (left_ms <= 0) return;
        timeout_ms = static_cast<int>(std::min<double>(std::ceil(left_ms), INT_MAX));
      }
      // Blocks until an event arrives, the time is up or a signal breaks the wait.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout_ms)) handle(event, presses);
      poll(presses);
    }
  }

  bool closed() const override { return close_requested_ || end_signals_.requested(); }
  bool can_wait_for_input() const override { return window_ != nullptr; }

  void halted() override { halted_ = true; }

  void close() override {
    if (!window_) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  std::uint32_t id() const { return id_; }

 private:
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
    const int scale = chosen_scale(asked, fitting);
    const int width = static_cast<int>(std::ceil(picture_width * scale / density));
    const int height = static_cast<int>(std::ceil(picture_height * scale / density));
    SDL_SetWindowSize(window_, width, height);
    // Smaller, the window would crop the screen.
    SDL_SetWindowMinimumSize(window_, static_cast<int>(std::ceil(picture_width / density)),
                             static_cast<int>(std::ceil(picture_height / density)));
    // Centred on the usable part of the display, its frame's top left corner kept on it; the
    // position is the drawable area's.
    if (usable_known) {
      const int outer_width = width + frame.left + frame.right;
      const int outer_height = height + frame.top + frame.bottom;
      SDL_SetWindowPosition(
          window_, frame.left + std::max(usable.x, usable.x + (usable.w - outer_width) / 2),
          frame.top + std::max(usable.y, usable.y + (usable.h - outer_height) / 2));
    }
    const int display_rate = display_refresh_rate(display);
    refresh_ms_ = 1000.0 / (display_rate > 0 ? display_rate : 60);
  }

  // The scale the window takes, saying so once when the one asked for does not fit. The frame,
  // known only later, can make a scale that fitted at first too large.
  int chosen_scale(std::optional<int> asked, int fitting) {
    const OpeningScale opening = opening_scale(asked, fitting);
    if (opening.reduced && opening.scale != reported_scale_) {
      std::cerr << reduced_scale_notice(*asked, opening.scale) << std::endl;
      reported_scale_ = opening.scale;
    }
    return opening.scale;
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

  // The next refresh of the display, counted from the window's opening.
  double next_refresh_ms() const { return (std::floor(now_ms() / refresh_ms_) + 1) * refresh_ms_; }

  void handle(const SDL_Event& event, std::deque<int>& presses) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (!event.key.repeat) key_down(event.key.keysym, presses);
        break;
      case SDL_QUIT:
        close_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == id_) handle_window_event(event.window.event);
        break;
      default:
        break;
    }
  }

  // With Alt or Ctrl held a function key means something else on the desktop, never a press
  // here; Alt+F4 closes the window even where no window manager does it, and after the halt
  // so does Esc. Shift gives the keys
  // no other meaning, so Shift+F1 is F1 as it is for the Windows window.
  void key_down(const SDL_Keysym& key, std::deque<int>& presses) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    if ((alt && key.scancode == SDL_SCANCODE_F4) ||
        (halted_ && key.scancode == SDL_SCANCODE_ESCAPE)) {
      close_requested_ = true;
    } else if ((alt && key.scancode == SDL_SCANCODE_RETURN) || key.scancode == SDL_SCANCODE_F11) {
      const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (!alt && (key.mod & KMOD_CTRL) == 0 && key.scancode >= SDL_SCANCODE_F1 &&
               key.scancode <= SDL_SCANCODE_F5) {
      presses.push_back(key.scancode - SDL_SCANCODE_F1 + 1);
    }
  }

  void handle_window_event(Uint8 event) {
    if (event == SDL_WINDOWEVENT_CLOSE)
      close_requested_ = true;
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
    // Fullscreen or maximized, the window is larger than a whole factor allows: the screen
    // fills it, sharply scaled, unless the user chose the whole factor.
    constexpr Uint32 filling = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED;
    scaling_.fit(
        surface->w, surface->h,
        fullscreen_fit_ == FullscreenFit::Sharp && (SDL_GetWindowFlags(window_) & filling) != 0);
    const PixelRect area = scaling_.window_area(damage);

    if (whole) fill_borders(surface);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
      throw std::runtime_error(localized("the window cannot be drawn: %s", {SDL_GetError()}));
    copy_into(surface, area);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else if (!area.empty()) {
      const SDL_Rect changed{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
  }

  // Black where the scaled screen does not reach; the screen's own pixels are drawn once.
  void fill_borders(SDL_Surface* surface) const {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const PixelRect& border : scaling_.borders()) {
      if (border.empty()) continue;
      const SDL_Rect rect{border.x0, border.y0, border.x1 - border.x0, border.y1 - border.y0};
      SDL_FillRect(surface, &rect, black);
    }
  }

  // The window's surface at its present size. A size whose surface does not fit in memory
  // goes back to the last size that was drawn, where the screen stays centred at its scale;
  // until that takes effect nothing is drawn.
  SDL_Surface* drawable_surface() {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    SDL_Surface* surface =
        surface_size_countable(width, height) ? SDL_GetWindowSurface(window_) : nullptr;
    if (surface) {
      SDL_GetWindowSize(window_, &drawn_width_, &drawn_height_);  // in the desktop's units
      return surface;
    }
    if (drawn_width_ == 0)
      throw std::runtime_error(localized("the window cannot be drawn: %s", {SDL_GetError()}));
    SDL_SetWindowSize(window_, drawn_width_, drawn_height_);
    return nullptr;
  }

  void copy_into(SDL_Surface* surface, PixelRect area) {
    if (area.empty()) return;
    auto* target = static_cast<std::byte*>(surface->pixels) +
                   std::ptrdiff_t{area.y0} * surface->pitch +
                   std::ptrdiff_t{area.x0} * surface->format->BytesPerPixel;
    if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
      scaling_.draw(frame_.data(), area, target, surface->pitch);
      return;
    }
    const int width = area.x1 - area.x0, height = area.y1 - area.y0;
    const int pitch = width * static_cast<int>(sizeof(Pixel));
    converted_.resize(std::size_t(width) * std::size_t(height));
    scaling_.draw(frame_.data(), area, reinterpret_cast<std::byte*>(converted_.data()), pitch);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_XRGB8888, converted_.data(), pitch,
                      surface->format->format, target, surface->pitch);
  }

  WindowClock clock_;
  SdlVideo video_;
  EndSignals end_signals_;  // stopped before the video subsystem, whose queue it feeds
  SDL_Window* window_ = nullptr;
  Uint32 id_ = 0;
  bool close_requested_ = false;
  bool halted_ = false;
  double refresh_ms_ = 1000.0 / 60;
  int drawn_width_ = 0, drawn_height_ = 0;
  WindowScaling scaling_;
  std::optional<int> chosen_scale_;  // on the command line
  FullscreenFit fullscreen_fit_ = FullscreenFit::Sharp;
  bool frame_pending_ = false;  // until the window is placed counting its frame
  int reported_scale_ = 0;      // the reduced scale last told to the user
  // The screen as last shown, kept for redrawing after an expose or a resize.
  std::vector<Pixel> frame_ = blank_screen();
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

}  // namespace kuimaru::console
