#include "console/platform_arguments.hpp"

#include <csignal>
#include <cstdlib>

namespace kuimaru::console {

// The arguments are the bytes the user typed, UTF-8 in a UTF-8 locale; the streams are bytes.
// A write past the file-size limit (ulimit -f) would end the program by SIGXFSZ in the middle
// of a file; ignored, it fails with EFBIG as any write that cannot be made.
std::optional<std::vector<std::string>> platform_arguments(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string platform_variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace kuimaru::console
