#pragma once

// Starting another program by its file name, in place of this one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/message.hpp"

namespace kuimaru::console {

// What a search takes: any program that this platform can start, or only one that the system
// runs itself (such as wine, the runner of the others).
enum class Starts { Any, Natively };

// Looks for `name` next to this program's executable (`own_directory`), then in the absolute
// folders of `path_variable` (UTF-8 text); never in the current folder, never through a
// relative or empty PATH entry, and a folder listed twice is looked in once. A name with a
// folder in it is refused. A file that cannot be started (not executable, or a script that
// cannot be read) is passed over. Gives the file, or the reason there is none.
struct Found {
  std::optional<std::filesystem::path> file;
  Message reason;  // when not found
};
Found find_program(std::string_view name, const std::filesystem::path& own_directory,
                   std::string_view path_variable, Starts starts = Starts::Any);

// What became of a start: started, or the reason it was not (in English for the trace, and in
// the user's language).
struct StartOutcome {
  bool started = false;
  Message reason;
  std::string notice = {};  // started: what the user should know while it comes up, in the
                            // user's language
};

// Finds and starts the program with no arguments, without a shell, passing on none of this
// program's descriptors or handles but standard input, output and error, in the folder of its
// file: where it was found, or where the symbolic link found there leads.
StartOutcome start_program(std::string_view name, const std::filesystem::path& own_directory,
                           std::string_view path_variable);

// Starts the program `name` from `file`, which the user named for it, as start_program starts
// what its search found; nothing is looked for. `file` is absolute: the current folder, where
// the user happens to stand once the menu runs, takes no part.
StartOutcome start_program_file(const std::filesystem::path& file, std::string_view name);

// The folder of the running executable; empty when the system cannot tell.
std::filesystem::path own_directory();

}  // namespace kuimaru::console
