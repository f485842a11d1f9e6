#include "console/program_start_platform.hpp"

// The web edition starts no program: a page cannot, and the area program is a desktop one.
// Its entry then shows the desktop editions' notice of a start that failed.

namespace kuimaru::console {

char path_list_separator() {
  return ':';
}

bool is_runnable(const std::filesystem::path&) {
  return false;
}

StartOutcome launch(const std::filesystem::path&, std::string_view name) {
  return {false, std::string(name) + " is started only by the desktop editions"};
}

std::filesystem::path own_directory() {
  return {};
}

}  // namespace kuimaru::console
