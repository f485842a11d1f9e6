#include "console/program_start.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <system_error>
#include <vector>

extern char** environ;

namespace kuimaru::console {
namespace {

// The places a program is looked for, in order: this program's own folder, then every
// absolute PATH entry. The current folder is never one of them, neither by an empty nor by a
// relative entry, so that a file dropped where the user happens to stand is never started.
std::vector<std::filesystem::path> search_folders(const std::filesystem::path& own_directory,
                                                  std::string_view path_variable) {
  std::vector<std::filesystem::path> folders;
  const auto add_if_absolute = [&](std::filesystem::path folder) {
    if (folder.is_absolute()) folders.push_back(std::move(folder));
  };
  add_if_absolute(own_directory);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path_variable.find(':', start);
    add_if_absolute(std::filesystem::path(path_variable.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return folders;
}

bool is_executable_by_us(const std::filesystem::path& file) {
  return ::faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string listed(const std::vector<std::filesystem::path>& files) {
  std::string list;
  for (const auto& file : files) list += (list.empty() ? "" : ", ") + file.string();
  return list;
}

}  // namespace

Found find_program(std::string_view name, const std::filesystem::path& own_directory,
                   std::string_view path_variable) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (name.empty()) return {std::nullopt, "no program name given"};
  if (name.find('/') != std::string_view::npos)
    return {std::nullopt, quoted + " is not a plain file name (it has a slash)"};

  const auto folders = search_folders(own_directory, path_variable);
  std::vector<std::filesystem::path> not_executable;
  for (const auto& folder : folders) {
    const auto file = folder / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    if (is_executable_by_us(file)) return {file, {}};
    not_executable.push_back(file);
  }

  std::string reason = quoted + " was not found";
  reason += folders.empty() ? " (there was nowhere to look)" : " in " + listed(folders);
  if (!not_executable.empty()) reason += "; not executable: " + listed(not_executable);
  return {std::nullopt, reason};
}

std::optional<std::string> start_program(std::string_view name,
                                         const std::filesystem::path& own_directory,
                                         std::string_view path_variable) {
  const Found found = find_program(name, own_directory, path_variable);
  if (!found.file) return found.reason;

  // The started program gets the standard descriptors only: the window's connection and any
  // file this program has open stay private to it.
  posix_spawn_file_actions_t actions;
  if (const int error = ::posix_spawn_file_actions_init(&actions); error != 0)
    return std::strerror(error);
  int error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (error == 0) {
    std::string argument0(name);
    char* argv[] = {argument0.data(), nullptr};
    pid_t pid = 0;
    error = ::posix_spawn(&pid, found.file->c_str(), &actions, nullptr, argv, environ);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return found.file->string() + ": " + std::strerror(error);
  return std::nullopt;
}

// Without /proc there is no own folder; the search then goes by PATH alone.
std::filesystem::path own_directory() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable.parent_path();
}

}  // namespace kuimaru::console
