// The Windows edition's window and program start, until their Win32 code is in: the program
// runs headless, and asking for a window or a program start says plainly that there is none.

#include <windows.h>

#include <string>

#include "console/program_start.hpp"
#include "console/window.hpp"

namespace kuimaru::console {

OpenedWindow open_window(const WindowOptions&) {
  return {nullptr, "this Windows build has no window yet"};
}

void queue_function_key_down(int, bool) {}
void queue_close_request(CloseRequest) {}

std::optional<std::string> start_program(std::string_view name, const std::filesystem::path&,
                                         std::string_view) {
  return "\"" + std::string(name) +
         "\" cannot be started: this Windows build starts no programs yet";
}

std::filesystem::path own_directory() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) return {};
    if (length < file.size()) {
      file.resize(length);
      return std::filesystem::path(file).parent_path();
    }
    file.resize(file.size() * 2);
  }
}

}  // namespace kuimaru::console
