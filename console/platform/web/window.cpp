#include "console/window.hpp"

// The web edition's window is its page (flow/page); the command-line build under node has
// none and runs headless.

namespace kuimaru::console {

OpenedWindow open_window(const WindowOptions&) {
  return {nullptr, "the web edition shows its screen only in its page"};
}

}  // namespace kuimaru::console
