/*
 * Lets the window's C table drive a console::Backend: each handle pairs one backend with a queue
 * of its inputs. open makes the handle, poll and wait let the backend fill the queue and then move
 * a batch into the caller's array, and destroy ends it. The calls that take an error buffer run
 * their work inside guarded, which turns an exception into text and a 0. The others have no way to
 * report a failure and are noexcept.
 */
#include "console/window_module_export.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "console/message.hpp"

// What the program holds as a kuimaru_window: the window, and the inputs it brought that
// were not handed over yet.
struct kuimaru_window {
  // Owned here, so deleting the handle also ends the window.
  std::unique_ptr<kuimaru::console::Backend> backend;
  // Outlives a single call, because one call hands over no more than its `capacity`.
  std::deque<kuimaru::console::Input> inputs;
};

namespace kuimaru::console::window_export {
namespace {

// Cuts by bytes and keeps one for the terminator: with 8 bytes of room, "no display" becomes "no
// disp". A size of 0 leaves nowhere even for the terminator, so nothing is written.
void write_error(char* error, std::size_t error_size, std::string_view reason) {
  if (error_size == 0) return;
  const std::size_t length = std::min(reason.size(), error_size - 1);
  std::memcpy(error, reason.data(), length);
  error[length] = '\0';
}

// Runs `call`; 1 when it returned, 0 with the reason when it threw.
template <typename Call>
int guarded(char* error, std::size_t error_size, Call call) {
  try {
    call();
    return 1;
  } catch (const std::exception& failure) {
    write_error(error, error_size, failure.what());
  } catch (...) {
    write_error(error, error_size, localized("the window failed for an unknown reason"));
  }
  return 0;
}

// Oldest first; an input leaves the queue only after it was copied, and what exceeds `capacity`
// stays for the next call. With 40 queued and a capacity of 32, 32 go now and 8 remain.
void hand_over(kuimaru_window& window, kuimaru_window_input* inputs, int capacity, int* count) {
  int given = 0;
  for (; given < capacity && !window.inputs.empty(); ++given, window.inputs.pop_front()) {
    const Input& input = window.inputs.front();
    if (const auto* key = std::get_if<FunctionKey>(&input)) {
      inputs[given] = {kuimaru_window_function_key, key->key, 0, 0};
    } else {
      // std::get throws if the input is of neither kind, which guarded reports as a failure of the
      // call.
      const auto& point = std::get<ScreenPoint>(input);
      inputs[given] = {kuimaru_window_screen_point, 0, point.x, point.y};
    }
  }
  *count = given;
}

}  // namespace

kuimaru_window* open(OpenWindowFunction* open_window, const kuimaru_window_options* options,
                     char* error, std::size_t error_size) {
  kuimaru_window* opened = nullptr;
  // The outcome is dropped: a refused window ends the lambda normally, so guarded would say 1. The
  // null `opened` is what tells of both kinds of failure.
  guarded(error, error_size, [&] {
    WindowOptions chosen;
    // Without has_scale the number in `scale` is ignored and chosen.scale keeps its default.
    if (options->has_scale != 0) chosen.scale = options->scale;
    chosen.fullscreen = options->fullscreen != 0;
    chosen.fullscreen_fit =
        options->fullscreen_fit_whole != 0 ? FullscreenFit::Whole : FullscreenFit::Sharp;
    OpenedWindow window = open_window(chosen);
    if (!window.backend) {
      write_error(error, error_size, window.error);
      return;
    }
    opened = new kuimaru_window{std::move(window.backend), {}};
  });
  return opened;
}

int show(kuimaru_window* window, const std::uint32_t* screen, kuimaru_window_rect damage,
         char* error, std::size_t error_size) {
  return guarded(error, error_size, [&] {
    window->backend->show(screen, {damage.x0, damage.y0, damage.x1, damage.y1});
  });
}

int poll(kuimaru_window* window, kuimaru_window_input* inputs, int capacity, int* count,
         char* error, std::size_t error_size) {
  *count = 0;
  return guarded(error, error_size, [&] {
    window->backend->poll(window->inputs);
    hand_over(*window, inputs, capacity, count);
  });
}

int wait(kuimaru_window* window, int has_deadline, double deadline_ms, kuimaru_window_input* inputs,
         int capacity, int* count, char* error, std::size_t error_size) {
  *count = 0;
  return guarded(error, error_size, [&] {
    // Inputs not handed over yet end the wait at once.
    if (window->inputs.empty()) {
      // `deadline_ms` means nothing unless has_deadline is set; an empty optional stands for no
      // deadline.
      window->backend->wait(has_deadline ? std::optional<double>(deadline_ms) : std::nullopt,
                            window->inputs);
    }
    hand_over(*window, inputs, capacity, count);
  });
}

// From here on an exception from the backend would end the process through noexcept instead of
// crossing into the program.
double now_ms(const kuimaru_window* window) noexcept {
  return window->backend->now_ms();
}

int closed(const kuimaru_window* window) noexcept {
  return window->backend->closed() ? 1 : 0;
}

int can_wait_for_input(const kuimaru_window* window) noexcept {
  return window->backend->can_wait_for_input() ? 1 : 0;
}

void close(kuimaru_window* window) noexcept {
  window->backend->close();
}

void destroy(kuimaru_window* window) noexcept {
  delete window;
}

void halted(kuimaru_window* window) noexcept {
  window->backend->halted();
}

}  // namespace kuimaru::console::window_export
