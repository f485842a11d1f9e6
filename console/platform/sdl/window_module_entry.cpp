// The window module's entry points, the only symbols it exports.

#include <type_traits>

#include "console/platform/sdl/fault_box.hpp"
#include "console/window_module.hpp"

#define KUIMARU_EXPORT __attribute__((visibility("default")))

extern "C" {

KUIMARU_EXPORT extern const char kuimaru_window_version[];
const char kuimaru_window_version[] = KUIMARU_VERSION;

KUIMARU_EXPORT void kuimaru_open_window(const kuimaru::console::WindowOptions& options,
                                        kuimaru::console::OpenedWindow& opened) {
  opened = kuimaru::console::open_window(options);
}

// The error box of a fault, which the program shows with the window system of its window.
KUIMARU_EXPORT int kuimaru_show_fault_box(const char* caption, const char* text) {
  return kuimaru::console::show_sdl_fault_box(caption, text);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(kuimaru_open_window), kuimaru::console::OpenWindowEntry>,
              "the program calls the entry through this type");
static_assert(std::is_same_v<decltype(kuimaru_show_fault_box), kuimaru::console::ShowFaultBoxEntry>,
              "the program calls the fault box through this type");
