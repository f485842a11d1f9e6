// The program's way to its window: the window module, loaded on the first opening.

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "console/fault_platform.hpp"
#include "console/message.hpp"
#include "console/platform/posix/module_check.hpp"
#include "console/program_start.hpp"
#include "console/utf8_path.hpp"
#include "console/window_module.hpp"

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;

fs::path window_module_path() {
  const fs::path own = own_directory();
  fs::path beside = own / window_module_file;
  std::error_code error;
  if (fs::exists(beside, error)) return beside;
  return (own / window_module_folder / window_module_file).lexically_normal();
}

// The module's table, or the reason why it cannot be used.
struct Entry {
  const kuimaru_window_table* table = nullptr;
  std::string error;
};

Entry load_window_module() {
  const fs::path module = window_module_path();
  const std::string name = utf8_string(module);
  if (auto damage = module_damage(module)) return {nullptr, std::move(*damage)};
  // Kept loaded for the rest of the run: the window's code runs until the program ends. Its
  // own symbols stay local to it.
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return {nullptr, localized("the window module cannot be loaded: %s", {::dlerror()})};
  const auto* table =
      static_cast<const kuimaru_window_table*>(::dlsym(handle, window_table_symbol));
  // TRANSLATORS: the module's file and the name of the table it lacks.
  if (!table) return {nullptr, localized("%s has no %s", {name, window_table_symbol})};
  if (std::string fault = window_table_fault(*table, name, KUIMARU_VERSION); !fault.empty())
    return {nullptr, std::move(fault)};
  return {table, {}};
}

const Entry& window_module() {
  static const Entry entry = load_window_module();
  return entry;
}

}  // namespace

OpenedWindow open_window(const WindowOptions& options) {
  const Entry& entry = window_module();
  if (!entry.table) return {nullptr, entry.error};
  return open_window_through(*entry.table, options);
}

// The window system's own box, through the same module.
bool show_fault_box(const std::string& caption, const std::string& text) {
  const Entry& entry = window_module();
  return entry.table && entry.table->show_fault_box(caption.c_str(), text.c_str()) == 0;
}

}  // namespace kuimaru::console
