#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "console/program_start_platform.hpp"
#include "console/shown_text.hpp"
#include "console/utf8_path.hpp"

extern char** environ;

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;

// At most `size` of the file's first bytes; none when it cannot be read.
std::string head_of(const fs::path& file, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool is_windows_program(const fs::path& file) {
  return head_of(file, 2) == "MZ";
}

bool is_allowed(const fs::path& file, int access) {
  return ::faccessat(AT_FDCWD, file.c_str(), access, AT_EACCESS) == 0;
}

bool is_executable_by_us(const fs::path& file) {
  return is_allowed(file, X_OK);
}

// Every signal at its default: what this program ignores for itself (a write past the
// file-size limit) is not the started program's.
int set_signals_to_default(posix_spawnattr_t& attributes) {
  sigset_t all;
  sigfillset(&all);
  const int error = ::posix_spawnattr_setsigdefault(&attributes, &all);
  return error != 0 ? error : ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

// Starts `program` with `arguments` (the first its own name) in `folder`, without a shell, with
// none of this program's descriptors but the standard ones (the window's connection and any
// file this program has open stay private to it) and with every signal at its default.
// Gives 0 or the error.
int spawn(const fs::path& program, std::vector<std::string> arguments, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  if (const int error = ::posix_spawn_file_actions_init(&actions); error != 0) return error;
  posix_spawnattr_t attributes;
  if (const int error = ::posix_spawnattr_init(&attributes); error != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  int error = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (error == 0) error = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (error == 0) error = set_signals_to_default(attributes);
  if (error == 0) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  }
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return error;
}

// A program that exists but whose start gave "no such file": what it needs to run is missing.
Message missing_interpreter(const fs::path& file) {
  const std::string where = utf8_string(file);
  std::string line = head_of(file, 256);
  if (!line.starts_with("#!")) return bilingual("%s: its interpreter was not found", {where});
  line = line.substr(0, line.find('\n'));
  const auto first = line.find_first_not_of(" \t", 2);
  const std::string interpreter =
      first == std::string::npos ? ""
                                 : line.substr(first, line.find_first_of(" \t", first) - first);
  if (interpreter.ends_with('\r')) {
    return bilingual("%s: its interpreter \"%s\" was not found (its lines end in CR LF)",
                     {where, shown(interpreter)});
  }
  return bilingual("%s: its interpreter \"%s\" was not found", {where, shown(interpreter)});
}

// The file and the system's reason, the same in every language.
Message start_error(const fs::path& file, int error) {
  std::error_code status_error;
  if (error == ENOENT && fs::exists(file, status_error)) return missing_interpreter(file);
  const std::string reason = utf8_string(file) + ": " + std::strerror(error);
  return {reason, reason};
}

// The folder wine keeps its Windows in: WINEPREFIX, else ~/.wine; empty when neither is known.
fs::path wine_prefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".wine";
  return {};
}

// Wine can take many seconds to bring a program up, with nothing on the screen, and a minute
// the first time, while it prepares its folder: the user is told.
std::string wine_notice(std::string_view name) {
  const fs::path prefix = wine_prefix();
  std::error_code error;
  if (!prefix.empty() && !fs::exists(prefix / "system.reg", error)) {
    return localized(
        "%s is a Windows program: wine is starting it (the first time it prepares its folder "
        "%s, which takes a while)",
        {std::string(name), utf8_string(prefix)});
  }
  return localized("%s is a Windows program: wine is starting it", {std::string(name)});
}

// A Windows program runs through wine, found in an absolute PATH entry as any program is.
StartOutcome through_wine(const fs::path& file, std::string_view name) {
  const char* path = std::getenv("PATH");
  const Found wine = find_program("wine", {}, path ? path : "", Starts::Natively);
  if (!wine.file)
    return {false, bilingual("%s: a Windows program, and wine was not found", {utf8_string(file)})};
  if (const int error = spawn(*wine.file, {"wine", file.string()}, file.parent_path()); error != 0)
    // TRANSLATORS: the program's file, and wine's file with the reason it did not start.
    return {false, bilingual("%s: a Windows program, and wine %s",
                             {utf8_string(file), start_error(*wine.file, error)})};
  return {true, {}, wine_notice(name)};
}

}  // namespace

std::vector<std::string> path_entries(std::string_view path_variable) {
  std::vector<std::string> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = path_variable.find(':', start);
    entries.emplace_back(path_variable.substr(start, end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

// A program must be readable as well as executable: a script is read by its interpreter, which
// would fail after this program has ended. A Windows program need not be marked executable:
// wine runs it, but wine itself must be a program of this system.
Runnability runnability(const fs::path& file, Starts starts) {
  const bool readable = is_allowed(file, R_OK);
  if (is_executable_by_us(file)) return readable ? Runnability::Runnable : Runnability::NotReadable;
  if (starts == Starts::Any && readable && is_windows_program(file)) return Runnability::Runnable;
  return Runnability::NotExecutable;
}

StartOutcome launch(const fs::path& file, std::string_view name) {
  if (!is_executable_by_us(file)) return through_wine(file, name);
  const int error = spawn(file, {std::string(name)}, file.parent_path());
  if (error == 0) return {true, {}};
  // The kernel runs a Windows program only where wine is registered with it.
  if (error == ENOEXEC && is_windows_program(file)) return through_wine(file, name);
  return {false, start_error(file, error)};
}

// Without /proc there is no own folder; the search then goes by PATH alone.
fs::path own_directory() {
  std::error_code error;
  const auto executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable.parent_path();
}

}  // namespace kuimaru::console
