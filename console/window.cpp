#include "console/window.hpp"
namespace kuimaru::console {
OpenedWindow open_window(const WindowOptions&) { return {nullptr, "not written yet"}; }
}  // namespace kuimaru::console
