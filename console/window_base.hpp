#pragma once

// What every platform's window shares, written once: the screen as last shown, kept for
// redrawing; the close request and the end signals; the clock and the refresh of the display;
// the wait for events until a deadline; the inputs that the window system's events bring, a
// click mapped back through the scaling; the check of the scale asked for. A platform's window
// derives from it and keeps only its window system's calls.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "console/backend.hpp"
#include "console/blank_screen.hpp"
#include "console/end_signals.hpp"
#include "console/window.hpp"
#include "console/window_clock.hpp"
#include "console/window_layout.hpp"

namespace kuimaru::console {

class WindowBase : public Backend {
 public:
  double now_ms() const final { return clock_.now_ms(); }
  void show(const Pixel* screen, PixelRect damage) final;
  void poll(std::deque<Input>& inputs) final;
  void wait(std::optional<double> deadline_ms, std::deque<Input>& inputs) final;
  bool closed() const final {
    return close_requested_ || (end_signals_ && end_signals_->requested());
  }
  bool can_wait_for_input() const final { return is_open(); }
  void halted() final { halted_ = true; }

 protected:
  WindowBase() = default;

  // Throws std::runtime_error unless the scale asked for is a whole factor of at least 1.
  static void check_scale(const WindowOptions& options);

  // From now on a request to end calls `wake`, which ends the platform's wait for an event,
  // wherever it stands. A platform's destructor stops the end signals with
  // stop_end_signals() once its window is closed, before what `wake` touches goes.
  void wake_on_end_signals(std::function<void()> wake) { end_signals_->wake_with(std::move(wake)); }
  void stop_end_signals() { end_signals_.reset(); }

  // What the platform's event handling reports.
  void key_pressed(int key) { pending_.push_back(FunctionKey{key}); }
  // A left click or a touch on pixel (x, y) of the window's drawable area, as the scaling
  // draws it now.
  void clicked(int x, int y);
  void close_requested() { close_requested_ = true; }
  // The program has halted for good: Esc closes the window from now on.
  bool has_halted() const { return halted_; }

  // How a fullscreen or maximized window takes the screen.
  void set_fullscreen_fit(FullscreenFit fit) { fullscreen_fit_ = fit; }
  // Fits the scaling to a drawable area of `width` x `height`, which a fullscreen or maximized
  // window, `filling`, fills as the fullscreen fit says. Whether the scaling changed.
  bool fit_scaling_to(int width, int height, bool filling) {
    return scaling_.fit(width, height, filling && fullscreen_fit_ == FullscreenFit::Sharp);
  }
  // The scale the window opens at: the one `asked` for while it fits, else the `fitting` one;
  // a reduction is told to the user once for each scale it comes to. The frame, known only
  // later, can make a scale that fitted at first too large.
  int scale_to_open_at(std::optional<int> asked, int fitting);

  // The display's refresh, which a pause of no length waits for.
  void set_refresh_rate(int hertz) { refresh_ms_ = 1000.0 / (hertz > 0 ? hertz : 60); }

  // The screen as last shown, 640 x 432 row-major.
  const Pixel* frame() const { return frame_.data(); }
  WindowScaling& scaling() { return scaling_; }
  const WindowScaling& scaling() const { return scaling_; }

 private:
  // The platform's part.
  virtual bool is_open() const = 0;
  // Hands `damage` of the kept screen, scaled, to the window system.
  virtual void present(PixelRect damage) = 0;
  // Handles the window system's pending events without waiting.
  virtual void handle_events() = 0;
  // Blocks until an event arrives (handling it), `timeout_ms` passes (never when empty), or
  // an end signal's wake ends it.
  virtual void wait_for_event(std::optional<int> timeout_ms) = 0;

  double next_refresh_ms() const;

  WindowClock clock_;
  // From the window's construction on, so that a request during its opening counts.
  std::optional<EndSignals> end_signals_{std::in_place};
  bool close_requested_ = false;
  bool halted_ = false;
  FullscreenFit fullscreen_fit_ = FullscreenFit::Sharp;
  int reported_scale_ = 0;  // the reduced scale last told to the user
  double refresh_ms_ = 1000.0 / 60;
  WindowScaling scaling_;
  std::vector<Pixel> frame_ = blank_screen();
  std::deque<Input> pending_;  // since the last poll
};

}  // namespace kuimaru::console
