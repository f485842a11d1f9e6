// A window module that is not this build's, for the loader's refusals: its table of another
// layout, of another kuimaru, shorter, without its functions, or no table at all. Which one is
// chosen when it is compiled; none of its functions is ever called.

#include "console/window_module.hpp"

#ifndef KUIMARU_STAND_IN_NO_TABLE

#if defined(KUIMARU_STAND_IN_ANOTHER_LAYOUT)
#define STAND_IN_HEAD 2, sizeof(kuimaru_window_table), KUIMARU_VERSION
#elif defined(KUIMARU_STAND_IN_ANOTHER_KUIMARU)
#define STAND_IN_HEAD 1, sizeof(kuimaru_window_table), "0.0.1"
#elif defined(KUIMARU_STAND_IN_SHORTER)
#define STAND_IN_HEAD 1, sizeof(kuimaru_window_table) - sizeof(void*), KUIMARU_VERSION
#else
#define STAND_IN_HEAD 1, sizeof(kuimaru_window_table), KUIMARU_VERSION
#endif

extern "C" {
__attribute__((visibility("default"))) extern const kuimaru_window_table kuimaru_window_functions;
const kuimaru_window_table kuimaru_window_functions = {STAND_IN_HEAD, nullptr, nullptr, nullptr,
                                                       nullptr,       nullptr, nullptr, nullptr,
                                                       nullptr,       nullptr, nullptr, nullptr};
}

#endif
