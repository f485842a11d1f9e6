#pragma once

// The module's side of its table: each entry calls the window that the platform's open_window
// made, and no exception leaves it; a failure comes back as its reason in the caller's buffer.

#include <cstddef>
#include <cstdint>

#include "console/window_module.hpp"

namespace kuimaru::console {

using OpenWindowFunction = OpenedWindow(const WindowOptions& options);
using ShowFaultBoxFunction = int(const char* caption, const char* text);

namespace window_export {

kuimaru_window* open(OpenWindowFunction* open_window, const kuimaru_window_options* options,
                     char* error, std::size_t error_size);
int show(kuimaru_window* window, const std::uint32_t* screen, kuimaru_window_rect damage,
         char* error, std::size_t error_size);
int poll(kuimaru_window* window, kuimaru_window_input* inputs, int capacity, int* count,
         char* error, std::size_t error_size);
int wait(kuimaru_window* window, int has_deadline, double deadline_ms, kuimaru_window_input* inputs,
         int capacity, int* count, char* error, std::size_t error_size);
double now_ms(const kuimaru_window* window) noexcept;
int closed(const kuimaru_window* window) noexcept;
int can_wait_for_input(const kuimaru_window* window) noexcept;
void close(kuimaru_window* window) noexcept;
void destroy(kuimaru_window* window) noexcept;
void halted(kuimaru_window* window) noexcept;

template <OpenWindowFunction* open_window>
kuimaru_window* open_with(const kuimaru_window_options* options, char* error,
                          std::size_t error_size) {
  return open(open_window, options, error, error_size);
}

}  // namespace window_export

// The table of a module whose windows `open_window` opens and whose fault box `show_fault_box`
// shows, for kuimaru `kuimaru_version`.
template <OpenWindowFunction* open_window>
constexpr kuimaru_window_table exported_window_table(const char* kuimaru_version,
                                                     ShowFaultBoxFunction* show_fault_box) {
  return {window_table_version,   sizeof(kuimaru_window_table),
          kuimaru_version,        &window_export::open_with<open_window>,
          &window_export::show,   &window_export::poll,
          &window_export::wait,   &window_export::now_ms,
          &window_export::closed, &window_export::can_wait_for_input,
          &window_export::close,  &window_export::destroy,
          &window_export::halted, show_fault_box};
}

}  // namespace kuimaru::console
