#pragma once

// Where the console's screen goes and where its function-key presses come from: the window,
// or nothing at all (the headless console, with a virtual clock).

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"

namespace kuimaru::console {

// A press of F1 to F5 (`key` 1 to 5) on the keyboard.
struct FunctionKey {
  int key = 0;
  friend constexpr bool operator==(const FunctionKey&, const FunctionKey&) = default;
};

// What a backend reports: a key press, or a click or a touch at a point of the screen (the
// window's scaling undone), which the console turns into the press of the key cap shown
// there, or into nothing.
using Input = std::variant<FunctionKey, ScreenPoint>;

class Backend {
 public:
  virtual ~Backend() = default;

  // Milliseconds since the console started: real in the window, virtual headless.
  virtual double now_ms() const = 0;

  // Whether show() looks at the screen at all, the same through the backend's life; the console
  // composes it only for a backend that does.
  virtual bool needs_screen() const { return true; }
  // Makes the screen visible as the console composed it: `screen` is its 640 x 432 pixels,
  // row-major, and `damage` what changed since the last show.
  virtual void show(const Pixel* screen, PixelRect damage) = 0;

  // Handles the window's events without waiting; the inputs they bring are appended.
  virtual void poll(std::deque<Input>& inputs) = 0;

  // Handles the window's events until `deadline_ms` (for ever when empty), returning early
  // once an input has been appended or the window is closed. Headless, the virtual clock
  // simply moves to the deadline.
  virtual void wait(std::optional<double> deadline_ms, std::deque<Input>& inputs) = 0;

  // The user closed the window, or the program was asked to end from outside.
  virtual bool closed() const = 0;

  // Headless there is no one to wait for: a wait for a key with none pending would never end.
  virtual bool can_wait_for_input() const = 0;

  // Closes the window for good, when another program has been started in this one's place.
  virtual void close() {}

  // The program has halted for good, its last screen shown: from now on Esc, as Alt+F4 does,
  // closes the window. Before the halt Esc is no key of this program.
  virtual void halted() {}
};

// The headless backend: no window, a virtual clock. With a frame folder, every show writes the
// screen there as <sequence>-<virtual ms>.png, so that the frames keep the real timing. With
// EndOnSignals::Yes it is closed once the program is asked to end from outside (see
// console/end_signals.hpp), as the window is.
enum class EndOnSignals { No, Yes };
std::unique_ptr<Backend> make_headless_backend(
    std::optional<std::filesystem::path> frame_folder = std::nullopt,
    EndOnSignals ends = EndOnSignals::No);

}  // namespace kuimaru::console
