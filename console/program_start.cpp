#include "console/program_start.hpp"

#include <set>
#include <system_error>
#include <vector>

#include "console/program_start_platform.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;

// The places a program is looked for, in order: this program's own folder, then every
// absolute PATH entry, each once. The current folder is never one of them, neither by an
// empty nor by a relative entry, so that a file dropped where the user happens to stand is
// never started.
std::vector<fs::path> search_folders(const fs::path& own_directory,
                                     std::string_view path_variable) {
  std::vector<fs::path> folders;
  std::set<fs::path> seen;
  const auto add_if_absolute = [&](const fs::path& folder) {
    // "/usr/bin", "/usr/bin/" and "/usr/./bin" are one folder.
    if (folder.is_absolute() && seen.insert((folder / "").lexically_normal()).second)
      folders.push_back(folder);
  };
  add_if_absolute(own_directory);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path_variable.find(path_list_separator(), start);
    add_if_absolute(utf8_path(path_variable.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return folders;
}

std::string listed(const std::vector<fs::path>& files) {
  std::string list;
  for (const auto& file : files) list += (list.empty() ? "" : ", ") + utf8_string(file);
  return list;
}

// What stands at `file` where a program was looked for: nothing, or why it cannot be started.
enum class Candidate { Absent, Runnable, NotAProgramFile, NotExecutable };

Candidate candidate_at(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(file, error))) return Candidate::Absent;
  // A folder, a device, or a symbolic link that leads nowhere.
  if (!fs::is_regular_file(file, error)) return Candidate::NotAProgramFile;
  return is_runnable(file) ? Candidate::Runnable : Candidate::NotExecutable;
}

std::string refusal(const fs::path& file, Candidate candidate) {
  return utf8_string(file) +
         (candidate == Candidate::NotAProgramFile ? ": not a program file" : ": not executable");
}

// A program found as a symbolic link starts from the file it leads to, in that file's folder,
// where its data lies.
StartOutcome launch_resolved(const fs::path& file, std::string_view name) {
  std::error_code error;
  const fs::path target = fs::canonical(file, error);
  return launch(error ? file : target, name);
}

}  // namespace

Found find_program(std::string_view name, const fs::path& own_directory,
                   std::string_view path_variable) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (name.empty()) return {std::nullopt, "no program name given"};
  if (name.find_first_of("/\\") != std::string_view::npos)
    return {std::nullopt, quoted + " is not a plain file name (it has a slash)"};

  const auto folders = search_folders(own_directory, path_variable);
  std::string refused;
  for (const auto& folder : folders) {
    const fs::path file = folder / utf8_path(name);
    const Candidate candidate = candidate_at(file);
    if (candidate == Candidate::Runnable) return {file, {}};
    if (candidate == Candidate::Absent) continue;
    refused += (refused.empty() ? "" : "; ") + refusal(file, candidate);
  }
  if (!refused.empty()) return {std::nullopt, refused};
  if (folders.empty()) return {std::nullopt, quoted + " was not found (there was nowhere to look)"};
  return {std::nullopt, quoted + " was not found in " + listed(folders)};
}

StartOutcome start_program(std::string_view name, const fs::path& own_directory,
                           std::string_view path_variable) {
  const Found found = find_program(name, own_directory, path_variable);
  if (!found.file) return {false, found.reason};
  return launch_resolved(*found.file, name);
}

StartOutcome start_program_file(const fs::path& file, std::string_view name) {
  const Candidate candidate = candidate_at(file);
  if (candidate == Candidate::Absent) return {false, utf8_string(file) + ": no such file"};
  if (candidate != Candidate::Runnable) return {false, refusal(file, candidate)};
  return launch_resolved(file, name);
}

}  // namespace kuimaru::console
