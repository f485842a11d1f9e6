#include "tests/support/test_support.hpp"

#include <unistd.h>

namespace kuimaru::testing {

void render(console::Console& console, const console::Operations& operations) {
  for (const auto& operation : operations) console.perform(operation);
}

std::filesystem::path fresh_folder(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() /
                ("kuimaru-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path kuimaru_executable() {
  return KUIMARU_EXECUTABLE;
}

}  // namespace kuimaru::testing
