#pragma once

// The SDL window stands in a shared module of its own, loaded only when a window opens, so
// that a run without one (--headless, --version, --help) loads no library of the window
// system. The program and the module meet in one table of plain C functions, named by one
// symbol: no object of the C++ runtime and no exception crosses between them, so that either
// side may link its C++ runtime as it likes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/window.hpp"

extern "C" {

// A window that the module opened; only the module knows what it holds.
struct kuimaru_window;

struct kuimaru_window_options {
  int has_scale;  // 1: `scale` is the whole factor asked for; 0: the largest that fits
  int scale;
  int fullscreen;            // 1: fullscreen at first
  int fullscreen_fit_whole;  // 1: fullscreen at the largest whole factor; 0: sharply scaled
};

// The screen's pixels x0 <= x < x1, y0 <= y < y1.
struct kuimaru_window_rect {
  int x0, y0, x1, y1;
};

// What an input is.
enum kuimaru_window_input_kind { kuimaru_window_function_key = 1, kuimaru_window_screen_point = 2 };

// A press of F`key` (1 to 5), or a click or a touch at screen pixel (x, y).
struct kuimaru_window_input {
  int kind;
  int key;
  int x, y;
};

// Each call that can fail returns 1, or 0 with its reason in `error`, a buffer of `error_size`
// bytes (the reason cut to fit, always terminated).
struct kuimaru_window_table {
  // The head, laid out alike in every version: the layout's version, the table's size in
  // bytes, and the version of kuimaru the module belongs to.
  std::uint32_t version;
  std::uint32_t size;
  const char* kuimaru_version;

  // A window opened with `options`, or null with the reason.
  kuimaru_window* (*open)(const kuimaru_window_options* options, char* error,
                          std::size_t error_size);
  // Shows the 640 x 432 row-major `screen` where `damage` says it changed.
  int (*show)(kuimaru_window* window, const std::uint32_t* screen, kuimaru_window_rect damage,
              char* error, std::size_t error_size);
  // Handles the window's events without waiting; at most `capacity` of the inputs they bring go
  // into `inputs`, their number into `count`, and the rest wait for the next call.
  int (*poll)(kuimaru_window* window, kuimaru_window_input* inputs, int capacity, int* count,
              char* error, std::size_t error_size);
  // As poll, after handling the events until `deadline_ms` (for ever unless `has_deadline`), an
  // input or the window's close.
  int (*wait)(kuimaru_window* window, int has_deadline, double deadline_ms,
              kuimaru_window_input* inputs, int capacity, int* count, char* error,
              std::size_t error_size);
  double (*now_ms)(const kuimaru_window* window);
  int (*closed)(const kuimaru_window* window);
  int (*can_wait_for_input)(const kuimaru_window* window);
  // Closes the window for good; the handle stays until destroy.
  void (*close)(kuimaru_window* window);
  void (*destroy)(kuimaru_window* window);
  // The program has halted for good (console::Backend::halted).
  void (*halted)(kuimaru_window* window);
  // The error box of a fault (console/fault_platform.hpp), with no window needed: caption and
  // text in UTF-8; 0 once the box was shown and closed, negative when none can be shown.
  int (*show_fault_box)(const char* caption, const char* text);
};

}  // extern "C"

namespace kuimaru::console {

// The module's file: beside the executable, or in lib/kuimaru/ beside the executable's folder.
inline constexpr const char* window_module_file = "kuimaru-window.so";
inline constexpr const char* window_module_folder = "../lib/kuimaru";

// The module's one symbol, its table, and the table's layout.
inline constexpr const char* window_table_symbol = "kuimaru_window_functions";
inline constexpr std::uint32_t window_table_version = 1;

// Why `table`, found in the module named `module`, cannot serve this program: of another
// version of its layout or of kuimaru (`kuimaru_version`), or damaged. Empty when it can.
std::string window_table_fault(const kuimaru_window_table& table, const std::string& module,
                               const char* kuimaru_version);

// Opens a window through a table without fault: the window as a console::Backend whose calls
// go through the table, or the reason the module gave.
OpenedWindow open_window_through(const kuimaru_window_table& table, const WindowOptions& options);

}  // namespace kuimaru::console
