#include <cstdlib>

#include "flow/platform_arguments.hpp"

namespace kuimaru::flow {

// The arguments are the bytes the user typed, UTF-8 in a UTF-8 locale; the streams are bytes.
std::vector<std::string> platform_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string platform_path_variable() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

}  // namespace kuimaru::flow
