#include "console/window_base.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

namespace kuimaru::console {

void WindowBase::check_scale(const WindowOptions& options) {
  if (options.scale && *options.scale < 1) {
    throw std::runtime_error("the scale " + std::to_string(*options.scale) +
                             " is not a whole factor of at least 1");
  }
}

int WindowBase::scale_to_open_at(std::optional<int> asked, int fitting) {
  const OpeningScale opening = opening_scale(asked, fitting);
  if (opening.reduced && opening.scale != reported_scale_) {
    std::cerr << reduced_scale_notice(*asked, opening.scale) << std::endl;
    reported_scale_ = opening.scale;
  }
  return opening.scale;
}

void WindowBase::show(const Pixel* screen, PixelRect damage) {
  if (!is_open() || damage.empty()) return;
  copy_screen_area(screen, damage, frame_.data());
  present(damage);
}

void WindowBase::clicked(int x, int y) {
  if (const auto point = scaling_.screen_point(x, y)) pending_.push_back(*point);
}

void WindowBase::poll(std::deque<Input>& inputs) {
  if (is_open()) handle_events();
  inputs.insert(inputs.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void WindowBase::wait(std::optional<double> deadline_ms, std::deque<Input>& inputs) {
  // Once the window is gone nothing can arrive any more; a pause still lasts its time.
  if (!is_open()) return clock_.sleep_until(deadline_ms);
  // A deadline that has come already still waits for the next refresh of the display, so
  // that pauses of no length do not spin.
  if (deadline_ms && *deadline_ms <= now_ms()) deadline_ms = next_refresh_ms();
  const std::size_t pending = inputs.size();
  poll(inputs);
  while (!closed() && inputs.size() == pending && is_open()) {
    std::optional<int> timeout_ms;
    if (deadline_ms) {
      const double left_ms = *deadline_ms - now_ms();
      if (left_ms <= 0) return;
      timeout_ms = static_cast<int>(std::min<double>(std::ceil(left_ms), INT_MAX));
    }
    wait_for_event(timeout_ms);
    poll(inputs);
  }
}

// Counted from the window's opening.
double WindowBase::next_refresh_ms() const {
  return (std::floor(now_ms() / refresh_ms_) + 1) * refresh_ms_;
}

}  // namespace kuimaru::console
