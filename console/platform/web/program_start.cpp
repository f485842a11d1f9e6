#include "console/message.hpp"
#include "console/program_start_platform.hpp"

// The web edition starts no program: a page cannot, and the area program is a desktop one.
// Its entry then shows the desktop editions' notice of a start that failed.

namespace kuimaru::console {

std::vector<std::string> path_entries(std::string_view path_variable) {
  std::vector<std::string> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = path_variable.find(':', start);
    entries.emplace_back(path_variable.substr(start, end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

Runnability runnability(const std::filesystem::path&, Starts) {
  return Runnability::NotExecutable;
}

StartOutcome launch(const std::filesystem::path&, std::string_view name) {
  return {false, bilingual("%s is started only by the desktop editions", {std::string(name)})};
}

std::filesystem::path own_directory() {
  return {};
}

}  // namespace kuimaru::console
