#include "console/window.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "console/screen.hpp"

namespace kuimaru::console {
namespace {

constexpr const char* caption = "杭丸体験版";
constexpr int end_signals[] = {SIGINT, SIGTERM};

// SIGINT and SIGTERM end the program like the close button. The handler only notes the request
// and wakes a watcher thread through a pipe; the watcher queues a quit event, which wakes a
// wait wherever it stands, even one that was about to block when the signal came.
std::atomic<bool> end_requested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");
int end_pipe_input = -1;

extern "C" void on_end_signal(int) {
  const int saved_errno = errno;
  end_requested = true;
  const char signalled = 1;
  [[maybe_unused]] const auto written = ::write(end_pipe_input, &signalled, 1);
  errno = saved_errno;
}

// Our handlers take the place of SDL's for as long as the window is open.
class EndSignals {
 public:
  EndSignals() {
    end_requested = false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot watch for signals");
    output_ = ends[0];
    end_pipe_input = ends[1];
    // A handler must never block, not even on a pipe filled by a burst of signals.
    ::fcntl(end_pipe_input, F_SETFL, O_NONBLOCK);
    watcher_ = std::thread([output = output_] {
      for (;;) {
        char signalled;
        const auto got = ::read(output, &signalled, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1) return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(end_signals); ++i) {
      sigaction(end_signals[i], &action, &previous_[i]);
    }
  }
  ~EndSignals() {
    for (std::size_t i = 0; i < std::size(end_signals); ++i) {
      sigaction(end_signals[i], &previous_[i], nullptr);
    }
    ::close(end_pipe_input);  // the watcher reads the end of the pipe and stops
    end_pipe_input = -1;
    watcher_.join();
    ::close(output_);
  }
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  int output_ = -1;
  std::thread watcher_;
  struct sigaction previous_[std::size(end_signals)]{};
};

// While it waits for events, SDL wakes itself with a message to its own window over a second
// connection to the X server. When the window is destroyed right after a close, the server may
// take that message after the window is gone; the error then reaches Xlib's default handler,
// which would end the program with status 1 as SDL shuts down. That one error is harmless.
XErrorHandler xlib_default_handler = nullptr;
int tolerate_late_wakeup(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return xlib_default_handler(display, error);
}

class VideoSubsystem {
 public:
  // Returns the reason when no driver reaches a screen.
  std::optional<std::string> start() {
    // Installed before SDL starts, so that it is also the handler SDL puts back at its end.
    if (!xlib_default_handler) xlib_default_handler = XSetErrorHandler(tolerate_late_wakeup);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface goes straight to the X server (shared memory where it can), not
    // through a GPU texture: exact, and no rendering threads for a screen that rarely changes.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A menu that waits for a key must not keep the display awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER))
      return init() ? std::nullopt : std::optional<std::string>(SDL_GetError());
    // Left to itself SDL falls back on drivers that show nothing, and the program would run
    // unseen; only those that reach a screen are tried, unless the user names one.
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const std::string driver = SDL_GetVideoDriver(i);
      if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
      // Without a runtime folder there is no Wayland compositor to reach, and the Wayland
      // client library would print its own complaint before ours.
      if (driver == "wayland" && !std::getenv("XDG_RUNTIME_DIR")) {
        reasons += (reasons.empty() ? "" : "; ") + std::string("wayland not available");
        continue;
      }
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
      const bool started = init();
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      if (started) return std::nullopt;
      reasons += (reasons.empty() ? "" : "; ") + std::string(SDL_GetError());
    }
    return reasons.empty() ? "no video driver" : reasons;
  }
  ~VideoSubsystem() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  VideoSubsystem() = default;
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;

 private:
  bool init() {
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return started_;
  }

  bool started_ = false;
};

// The largest whole factor at which the screen fits `width` x `height` drawable pixels.
int fitting_scale(int width, int height) {
  return std::max(1, std::min(width / picture_width, height / picture_height));
}

// Where the screen lies in the window's drawable pixels: scaled, centred, black around.
struct Layout {
  int scale = 1;
  int x = 0, y = 0;

  static Layout for_surface(int width, int height) {
    const int scale = fitting_scale(width, height);
    return {scale, (width - picture_width * scale) / 2, (height - picture_height * scale) / 2};
  }
};

// The window that the test hooks' events are addressed to.
Uint32 open_window_id = 0;

class Window final : public Backend {
 public:
  Window() : opened_(std::chrono::steady_clock::now()) {}
  ~Window() override { close(); }

  // Returns SDL's reason when the window cannot be made.
  std::optional<std::string> open(const WindowOptions& options) {
    if (options.scale && *options.scale < 1)
      return "the scale " + std::to_string(*options.scale) + " is not a whole factor of at least 1";
    if (auto failure = video_.start()) return failure;
    window_ = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               picture_width, picture_height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return SDL_GetError();
    id_ = open_window_id = SDL_GetWindowID(window_);

    // Window sizes are in the desktop's units, which on a high-density display are several
    // drawable pixels each; the scale is one of drawable pixels.
    int drawable_width = 0, drawable_height = 0;
    SDL_GetWindowSizeInPixels(window_, &drawable_width, &drawable_height);
    const double density = drawable_width > 0 ? double(drawable_width) / picture_width : 1.0;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect usable{};
    const bool usable_known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
    int scale = 1;
    if (options.scale) {
      scale = *options.scale;
    } else if (usable_known) {
      scale =
          fitting_scale(static_cast<int>(usable.w * density), static_cast<int>(usable.h * density));
    }
    const int width = static_cast<int>(std::ceil(picture_width * scale / density));
    const int height = static_cast<int>(std::ceil(picture_height * scale / density));
    SDL_SetWindowSize(window_, width, height);
    // Centred on the usable part of the display, its top left corner kept on it.
    if (usable_known) {
      SDL_SetWindowPosition(window_, std::max(usable.x, usable.x + (usable.w - width) / 2),
                            std::max(usable.y, usable.y + (usable.h - height) / 2));
    }
    SDL_ShowWindow(window_);
    present_all();
    return std::nullopt;
  }

  double now_ms() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened_)
        .count();
  }

  void show(const Picture& picture, const TextLayer& text, PixelRect damage) override {
    if (!window_ || damage.empty()) return;
    compose(picture, text, damage, frame_.data());
    present(damage, false);
  }

  void poll(std::deque<int>& presses) override {
    if (!window_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, presses);
  }

  void wait(std::optional<double> deadline_ms, std::deque<int>& presses) override {
    if (!window_) {
      // Nothing can arrive any more; a pause still lasts its time.
      if (deadline_ms && *deadline_ms > now_ms()) {
        std::this_thread::sleep_for(
            std::chrono::duration<double, std::milli>(*deadline_ms - now_ms()));
      }
      return;
    }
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
      if (SDL_WaitEventTimeout(&event, timeout_ms)) {
        handle(event, presses);
        poll(presses);
      }
    }
  }

  bool closed() const override { return close_requested_ || end_requested; }
  bool can_wait_for_input() const override { return window_ != nullptr; }

  void close() override {
    if (!window_) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (open_window_id == id_) open_window_id = 0;
  }

 private:
  void handle(const SDL_Event& event, std::deque<int>& presses) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        const SDL_Scancode code = event.key.keysym.scancode;
        if (!event.key.repeat && code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F5)
          presses.push_back(code - SDL_SCANCODE_F1 + 1);
        break;
      }
      case SDL_QUIT:
        close_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != id_) break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
          close_requested_ = true;
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          present_all();
        break;
      default:
        break;
    }
  }

  void present_all() { present({0, 0, picture_width, picture_height}, true); }

  // Scales `rect` of the composed screen into the window's surface, nearest neighbour, and
  // hands exactly that part to the display. With `whole`, the black border is laid first and
  // everything is handed over.
  void present(PixelRect rect, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
      throw std::runtime_error(std::string("the window cannot be drawn: ") + SDL_GetError());
    const Layout layout = Layout::for_surface(surface->w, surface->h);
    const int s = layout.scale;
    const int x0 = std::max(layout.x + rect.x0 * s, 0);
    const int x1 = std::min(layout.x + rect.x1 * s, surface->w);
    const int y0 = std::max(layout.y + rect.y0 * s, 0);
    const int y1 = std::min(layout.y + rect.y1 * s, surface->h);

    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
      throw std::runtime_error(std::string("the window cannot be drawn: ") + SDL_GetError());
    if (x0 < x1 && y0 < y1) scale_rows(surface, layout, x0, x1, y0, y1);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else if (x0 < x1 && y0 < y1) {
      const SDL_Rect changed{x0, y0, x1 - x0, y1 - y0};
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
  }

  // Fills surface pixels x0 to x1, rows y0 to y1, all inside the scaled screen. Each screen
  // row is widened once and copied into the `scale` surface rows it covers.
  void scale_rows(SDL_Surface* surface, const Layout& layout, int x0, int x1, int y0, int y1) {
    const int s = layout.scale;
    const int width = x1 - x0;
    row_.resize(static_cast<std::size_t>(width));
    const bool native = surface->format->format == SDL_PIXELFORMAT_XRGB8888;
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    const Pixel* row = nullptr;
    int row_y = -1;
    for (int y = y0; y < y1; ++y) {
      if (const int screen_y = (y - layout.y) / s; screen_y != row_y) {
        row = widened(frame_.data() + screen_y * picture_width, x0 - layout.x, width, s);
        row_y = screen_y;
      }
      auto* target = static_cast<Uint8*>(surface->pixels) + std::ptrdiff_t{y} * surface->pitch +
                     std::ptrdiff_t{x0} * bytes_per_pixel;
      if (native) {
        std::memcpy(target, row, static_cast<std::size_t>(width) * sizeof(Pixel));
      } else {
        SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_XRGB8888, row,
                          width * static_cast<int>(sizeof(Pixel)), surface->format->format, target,
                          surface->pitch);
      }
    }
  }

  // `width` pixels of a screen row at `scale`, from pixel `from` of the scaled row.
  const Pixel* widened(const Pixel* screen_row, int from, int width, int scale) {
    if (scale == 1) return screen_row + from;
    int screen_x = from / scale;
    int run = scale - from % scale;
    for (Pixel *out = row_.data(), *end = out + width; out < end; run = scale) {
      out = std::fill_n(out, std::min<std::ptrdiff_t>(run, end - out), screen_row[screen_x++]);
    }
    return row_.data();
  }

  std::chrono::steady_clock::time_point opened_;
  VideoSubsystem video_;
  EndSignals end_signals_;  // stopped before the video subsystem, whose queue it feeds
  SDL_Window* window_ = nullptr;
  Uint32 id_ = 0;
  bool close_requested_ = false;
  // The screen as last shown, kept for redrawing after an expose or a resize.
  std::vector<Pixel> frame_ = composite(Picture{}, TextLayer{});
  std::vector<Pixel> row_;
};

void queue(SDL_Event& event) {
  event.common.timestamp = SDL_GetTicks();
  if (SDL_PushEvent(&event) < 0)
    throw std::runtime_error(std::string("cannot queue an event: ") + SDL_GetError());
}

}  // namespace

OpenedWindow open_window(const WindowOptions& options) {
  auto window = std::make_unique<Window>();
  if (auto failure = window->open(options)) return {nullptr, *failure};
  return {std::move(window), {}};
}

void queue_function_key_down(int key, bool repeat) {
  if (key < 1 || key > 5)
    throw std::invalid_argument("function key " + std::to_string(key) + " is outside 1 to 5");
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = open_window_id;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + key - 1);
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  queue(event);
}

void queue_close_request(CloseRequest request) {
  SDL_Event event{};
  if (request == CloseRequest::Quit) {
    event.type = SDL_QUIT;
  } else {
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = open_window_id;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
  }
  queue(event);
}

}  // namespace kuimaru::console
