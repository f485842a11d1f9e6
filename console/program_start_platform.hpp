#pragma once

// What the program start needs of each platform; one file per platform provides it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_start.hpp"

namespace kuimaru::console {

// PATH's entries in order, as this platform's own search reads them.
std::vector<std::string> path_entries(std::string_view path_variable);

// Whether the regular file `file` is one this platform can start as `starts` asks, or why not.
enum class Runnability { Runnable, NotExecutable, NotReadable };
Runnability runnability(const std::filesystem::path& file, Starts starts);

// Starts `file`, found by the search under `name`, with no arguments and no shell, passing on
// only the standard descriptors or handles, with the folder it lies in as its working folder.
StartOutcome launch(const std::filesystem::path& file, std::string_view name);

std::filesystem::path own_directory();

}  // namespace kuimaru::console
