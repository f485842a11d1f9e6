/*
 * Small helpers for drawing and describing console operations and for handling files and folders
 * in tests. They keep no state between calls; what they share is the file system, where folder
 * names carry the process id.
 */
#include "tests/support/test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/operation_text.hpp"

namespace kuimaru::testing {

void render(console::Console& console, const console::Operations& operations) {
  for (const auto& operation : operations) console.perform(operation);
}

std::vector<std::string> described(const console::Operations& operations) {
  std::vector<std::string> lines;
  // A new ConsoleState for each operation means that none is described with the effects of those
  // before it.
  for (const auto& operation : operations)
    lines.push_back(console::describe(operation, console::ConsoleState{}));
  return lines;
}

std::filesystem::path fresh_folder(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() /
                ("kuimaru-test-" + name + "-" + std::to_string(::getpid()));
  // Clears what an earlier call with the same name, or an earlier process with the same id, left
  // there.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path kuimaru_executable() {
  return KUIMARU_EXECUTABLE;
}

void write_executable(const std::filesystem::path& file, const std::string& body) {
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is run.
  std::ofstream(file) << body;
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

bool wait_for_file(const std::filesystem::path& file, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(file);
}

std::string file_text(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

}  // namespace kuimaru::testing
