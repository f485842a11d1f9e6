#include "console/platform_arguments.hpp"

#include <cstdlib>

namespace kuimaru::console {

// The arguments are the bytes the user typed, UTF-8 in a UTF-8 locale; the streams are bytes.
std::optional<std::vector<std::string>> platform_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string platform_variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace kuimaru::console
