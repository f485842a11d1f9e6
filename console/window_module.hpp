#pragma once

// The SDL window stands in a shared module of its own, loaded only when a window opens, so
// that a run without one (--headless, --version, --help) loads no library of the window
// system. What the program and the module agree on stands here.

#include "console/window.hpp"

namespace kuimaru::console {

// The module's file: beside the executable, or in lib/kuimaru/ beside the executable's folder.
inline constexpr const char* window_module_file = "kuimaru-window.so";
inline constexpr const char* window_module_folder = "../lib/kuimaru";

// The module's two symbols: the version it was built for, which must be the program's, and
// the opening of a window (open_window in the module), which fills `opened`.
inline constexpr const char* window_module_version_symbol = "kuimaru_window_version";
inline constexpr const char* window_module_open_symbol = "kuimaru_open_window";
using OpenWindowEntry = void(const WindowOptions& options, OpenedWindow& opened);

// The error box of a fault (console/fault_platform.hpp), in plain C types: caption and text in
// UTF-8; 0 once the box was shown and closed, negative when none can be shown.
inline constexpr const char* window_module_fault_box_symbol = "kuimaru_show_fault_box";
using ShowFaultBoxEntry = int(const char* caption, const char* text);

}  // namespace kuimaru::console
