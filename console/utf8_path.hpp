#pragma once

// Paths named by the user (the command line, a script) arrive as UTF-8 text. Built through
// these, they name the same file on every platform, whatever its own encoding of names.

#include <filesystem>
#include <string>
#include <string_view>

namespace kuimaru::console {

inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_string(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace kuimaru::console
