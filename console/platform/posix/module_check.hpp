#pragma once

// The window module's file looked at before the loader maps it: a file cut short is mapped all
// the same, and the program would die (SIGBUS) where it first touched what is missing.

#include <filesystem>
#include <optional>
#include <string>

namespace kuimaru::console {

// Why the module at `file` is damaged, in the words of a message that begins with "the window
// module"; nothing when it is a whole shared library for this machine, or when it cannot be
// opened at all (the loader then names the cause).
std::optional<std::string> module_damage(const std::filesystem::path& file);

}  // namespace kuimaru::console
