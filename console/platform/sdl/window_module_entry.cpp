// The window module's table, the only symbol it exports.

#include "console/platform/sdl/fault_box.hpp"
#include "console/window_module_export.hpp"

#define KUIMARU_EXPORT __attribute__((visibility("default")))

extern "C" {

KUIMARU_EXPORT extern const kuimaru_window_table kuimaru_window_functions;
constexpr kuimaru_window_table kuimaru_window_functions =
    kuimaru::console::exported_window_table<kuimaru::console::open_window>(
        KUIMARU_VERSION, &kuimaru::console::show_sdl_fault_box);

}  // extern "C"
