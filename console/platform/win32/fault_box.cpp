// The fault's error box on Windows: the system's message box.

#include <windows.h>

#include "console/fault_platform.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {

bool show_fault_box(const std::string& caption, const std::string& text) {
  return MessageBoxW(nullptr, utf8_path(text).wstring().c_str(),
                     utf8_path(caption).wstring().c_str(),
                     MB_OK | MB_ICONERROR | MB_SYSTEMMODAL) != 0;
}

}  // namespace kuimaru::console
