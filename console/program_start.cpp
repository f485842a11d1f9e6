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
  for (const std::string& entry : path_entries(path_variable)) add_if_absolute(utf8_path(entry));
  return folders;
}

std::string listed(const std::vector<fs::path>& files) {
  std::string list;
  for (const auto& file : files) list += (list.empty() ? "" : ", ") + utf8_string(file);
  return list;
}

// What stands at `file` where a program was looked for: nothing, a program, or why it cannot
// be started.
struct Candidate {
  bool absent = false;
  const char* refusal = nullptr;  // none for a program; the message, "%s" the file
};

Candidate candidate_at(const fs::path& file, Starts starts) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(file, error))) return {true};
  // A folder, a device, or a symbolic link that leads nowhere.
  if (!fs::is_regular_file(file, error)) return {false, message_key("%s: not a program file")};
  switch (runnability(file, starts)) {
    case Runnability::Runnable:
      return {};
    case Runnability::NotReadable:
      return {false, message_key("%s: not readable")};
    case Runnability::NotExecutable:
      break;
  }
  return {false, message_key("%s: not executable")};
}

Message refusal(const fs::path& file, const Candidate& candidate) {
  return bilingual(candidate.refusal, {utf8_string(file)});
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
                   std::string_view path_variable, Starts starts) {
  const std::string plain_name(name);
  if (name.empty()) return {std::nullopt, bilingual("no program name given")};
  if (name.find_first_of("/\\") != std::string_view::npos)
    return {std::nullopt,
            bilingual("\"%s\" is not a plain file name (it has a slash)", {plain_name})};

  const auto folders = search_folders(own_directory, path_variable);
  Message refused;
  for (const auto& folder : folders) {
    const fs::path file = folder / utf8_path(name);
    const Candidate candidate = candidate_at(file, starts);
    if (candidate.absent) continue;
    if (!candidate.refusal) return {file, {}};
    const Message reason = refusal(file, candidate);
    const std::string separator = refused.english.empty() ? "" : "; ";
    refused.english += separator + reason.english;
    refused.localized += separator + reason.localized;
  }
  if (!refused.english.empty()) return {std::nullopt, refused};
  if (folders.empty())
    return {std::nullopt,
            bilingual("\"%s\" was not found (there was nowhere to look)", {plain_name})};
  return {std::nullopt, bilingual("\"%s\" was not found in %s", {plain_name, listed(folders)})};
}

StartOutcome start_program(std::string_view name, const fs::path& own_directory,
                           std::string_view path_variable) {
  const Found found = find_program(name, own_directory, path_variable);
  if (!found.file) return {false, found.reason};
  return launch_resolved(*found.file, name);
}

StartOutcome start_program_file(const fs::path& file, std::string_view name) {
  const Candidate candidate = candidate_at(file, Starts::Any);
  if (candidate.absent) return {false, bilingual("%s: no such file", {utf8_string(file)})};
  if (candidate.refusal) return {false, refusal(file, candidate)};
  return launch_resolved(file, name);
}

}  // namespace kuimaru::console
