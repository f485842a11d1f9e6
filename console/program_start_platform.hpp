#pragma once

// What the program start needs of each platform; one file per platform provides it.

#include <filesystem>
#include <string_view>

#include "console/program_start.hpp"

namespace kuimaru::console {

// The separator of PATH's entries.
char path_list_separator();

// Whether the regular file `file` is one this platform can start.
bool is_runnable(const std::filesystem::path& file);

// Starts `file`, found by the search under `name`, with no arguments and no shell, passing on
// only the standard descriptors or handles, with the folder it lies in as its working folder.
StartOutcome launch(const std::filesystem::path& file, std::string_view name);

std::filesystem::path own_directory();

}  // namespace kuimaru::console
