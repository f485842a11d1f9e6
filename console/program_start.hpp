#pragma once

// Starting another program by its file name, in place of this one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kuimaru::console {

// Looks for `name` next to this program's executable (`own_directory`), then in the absolute
// directories of `path_variable`; never in the current directory, never through a relative or
// empty PATH entry. A name with a slash is refused. Returns the file, or the reason it failed.
struct Found {
  std::optional<std::filesystem::path> file;
  std::string reason;  // when not found
};
Found find_program(std::string_view name, const std::filesystem::path& own_directory,
                   std::string_view path_variable);

// What became of a start: started, or the reason it could not be.
struct StartOutcome {
  bool started = false;
  std::string reason;
};

// Finds and starts the program with no arguments, without a shell, passing on none of this
// program's descriptors but standard input, output and error. Returns nothing on success, or
// the reason it could not be started.
std::optional<std::string> start_program(std::string_view name,
                                         const std::filesystem::path& own_directory,
                                         std::string_view path_variable);

// The folder of the running executable.
std::filesystem::path own_directory();

}  // namespace kuimaru::console
