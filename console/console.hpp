#pragma once

// The console: the picture, the text layer over it, the colour state and palette, pauses,
// function-key presses and the start of another program. It performs one operation at a time.

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.hpp"
#include "console/key_caps.hpp"
#include "console/operation.hpp"
#include "console/picture.hpp"
#include "console/program_start.hpp"
#include "console/rgb.hpp"
#include "console/text_layer.hpp"

namespace kuimaru::console {

// The classic sixteen colours; the system redefines entry 1 only.
inline constexpr std::array<Rgb, palette_size> default_palette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

inline constexpr double default_pause_unit_ms = 10;

struct ConsoleState {
  int foreground = 0;
  int background = 15;
  int text_mode = 0;
  int cursor_column = 0;
  int cursor_row = 0;
  std::array<Rgb, palette_size> palette = default_palette;
  TextWindow text_window{0, text_rows};
  CoordinateWindow coordinate_window{0, 0, picture_width - 1, picture_height - 1};
  bool halted = false;
};

struct ConsoleOptions {
  double pause_unit_ms = default_pause_unit_ms;
  std::filesystem::path own_directory;  // where a started program is looked for first
  std::string path_variable;            // PATH, the other places
  // The file the user named for the started program: no search then.
  std::optional<std::filesystem::path> program_file = std::nullopt;
};

class Console {
 public:
  explicit Console(std::unique_ptr<Backend> backend, ConsoleOptions options = {});
  // A headless console with the default options and no program search path.
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Performs one operation, any but the start of a program. A pause returns early once a press
  // arrives that the wake check accepts. Throws std::invalid_argument for values outside the
  // console's range (a colour that is not 0 to 15, a cell outside the text layer) and for a
  // start of a program, and TextError for a bad caption.
  void perform(const Operation& operation);
  // Starts another program in place of this one, and says what became of it; once it has
  // started, the window is closed.
  StartOutcome start(const StartProgram& program);

  // The key check's view of the presses: the earliest one not yet taken, after the window's
  // pending events are handled.
  std::optional<int> take_press();
  // A press of F1 to F5 (1 to 5) arrives now, as if from the keyboard.
  void press(int key);
  // The key caps `caps` have just been drawn: from the next show on, a click or a touch on one
  // is a press of its key, until graphics are drawn over it.
  void key_caps_drawn(std::vector<KeyCapArea> caps);
  // The key that a click or a touch at `point` presses now, if a cap shows there.
  std::optional<int> key_at(ScreenPoint point) const { return key_caps_.key_at(point); }
  // Blocks until a press is pending or the window is closed. Returns false at once, headless,
  // when none is pending: there nothing else could ever arrive.
  bool wait_for_press();
  // Decides whether a press that arrives during a pause ends it.
  void set_wake_check(std::function<bool(int key)> wakes);
  // Called whenever what the program wrote should reach its readers now: as soon as the window
  // shows the screen (before any wait there), and before another program starts.
  void set_after_show_and_before_start(std::function<void()> hook);

  // Shows what has been drawn now (the console itself does so at every pause and wait).
  void show();
  // Closes the window for good (another program runs in this one's place).
  void close();

  bool closed() const;
  double now_ms() const;

  const Picture& picture() const { return picture_; }
  const TextLayer& text() const { return text_; }
  const ConsoleState& state() const { return state_; }
  // The composited screen: the picture with the text's glyph pixels over it.
  Rgb screen_pixel(int x, int y) const;
  // Writes the composited screen as a 640 x 432 PNG; throws std::runtime_error.
  void shot(const std::filesystem::path& file) const;

 private:
  struct Performer;

  Rgb colour(int index) const;
  void pause(int units);
  void show_if_due();
  // The picture's damage since the last look, which takes away the key caps it reaches.
  void note_drawing();
  // Turns the inputs the backend brought into presses.
  void take_inputs();

  std::unique_ptr<Backend> backend_;
  ConsoleOptions options_;
  Picture picture_;
  TextLayer text_;
  // The screen as last handed to the backend, composed where it changed; none for a backend
  // that does not look at it.
  std::vector<Pixel> screen_;
  ConsoleState state_;
  std::deque<Input> inputs_;
  std::deque<int> presses_;
  KeyCaps key_caps_;
  PixelRect drawn_;                // of the picture, since the last show
  bool pixel_coordinates_ = true;  // the coordinate window is the whole picture's
  std::function<bool(int)> wakes_;
  std::function<void()> after_show_and_before_start_;
  double last_show_ms_ = 0;
};

}  // namespace kuimaru::console
