#pragma once

// How each platform's window is opened: its open() throws the reason it cannot be made, and
// the reason comes back as the outcome, for the program to say why it has no window.

#include <memory>
#include <stdexcept>

#include "console/window.hpp"

namespace kuimaru::console {

template <typename PlatformWindow>
OpenedWindow open_platform_window(const WindowOptions& options) {
  auto window = std::make_unique<PlatformWindow>();
  try {
    window->open(options);
  } catch (const std::runtime_error& error) {
    return {nullptr, error.what()};
  }
  return {std::move(window), {}};
}

}  // namespace kuimaru::console
