#pragma once

// The page's backend: the screen goes into the page's canvas where it changed, and the presses
// come from the page's keys and taps. Nothing in a page may block, so the backend's waits only
// note their deadline: the page's entry returns it to the page's script, which calls the entry
// again when the deadline has come, or at once for a press that ends the wait.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "console/backend.hpp"
#include "console/blank_screen.hpp"
#include "console/window_layout.hpp"

namespace kuimaru::console {

class PageBackend final : public Backend {
 public:
  PageBackend();

  // The page's clock: the real milliseconds since the start when the page's script last called
  // the page's entry, but never before the end of the pause that the flow is in. It stands
  // still through a call, since the page shows nothing before the call returns: a show falls
  // due only between calls, and a pause lasts from the time its step was due.
  double now_ms() const override;
  // Puts the damaged rectangle of the composed 640 x 432 screen into the page's canvas: the
  // screen's own pixels, which the browser widens by a whole factor, or while the page fits
  // the screen sharply, the device pixels of that fit.
  void show(const Pixel* screen, PixelRect damage) override;
  // The presses come to the console from the page's entry; there are no window events.
  void poll(std::deque<Input>&) override {}
  // Notes the deadline for the page; a wait for a key is the entry's own.
  void wait(std::optional<double> deadline_ms, std::deque<Input>& inputs) override;
  bool closed() const override { return false; }
  bool can_wait_for_input() const override { return true; }
  // Hands the page the screen's own 640 x 432 pixels, for whoever looks at them.
  void put_screen();
  // The page's canvas has been made anew: from now on it shows the screen sharply at `width`
  // x `height` device pixels, as the desktop's filling fullscreen does (0 x 0: the screen's
  // own pixels). The whole screen goes into it again.
  void fit_sharply(int width, int height);

  // The page's script calls the page's entry: the clock moves on to the real time.
  void call_begins() { call_ms_ = real_ms(); }
  // The deadline of the pause the flow has entered since the last call, if any.
  std::optional<double> take_deadline() { return std::exchange(deadline_, std::nullopt); }
  // A press ended the pause before its deadline: the clock is the real one again.
  void end_pause_early() { pause_end_ms_ = 0; }
  // Milliseconds of real time since the start.
  double real_ms() const;
  // The part of the screen shown since the last call, the whole screen at first: only there
  // can the text have changed.
  PixelRect take_shown() { return std::exchange(shown_, {}); }

 private:
  // Puts `area` of the screen into the canvas.
  void put(PixelRect area);

  double start_ms_;
  double call_ms_ = 0;
  double pause_end_ms_ = 0;
  std::optional<double> deadline_;
  std::vector<Pixel> screen_;  // the screen as last shown
  PixelRect shown_{0, 0, picture_width, picture_height};
  std::optional<SharpScaling> sharp_;  // while the page fits the screen sharply
  std::vector<Pixel> sharp_pixels_;    // its device pixels
  // The whole canvas as it takes its pixels, row by row, where the page's script reads the
  // damaged rectangle from: the screen's own pixels or the sharp fit's.
  std::vector<std::uint32_t> canvas_;
};

}  // namespace kuimaru::console
