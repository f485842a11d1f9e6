// make_icon: the desktop icon, the mascot 杭丸 as the program draws it, on a transparent
// square: a PNG of one size, or a Windows icon file with several.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/file_output.hpp"
#include "console/screen.hpp"
#include "tools/icon.hpp"

namespace {

using namespace kuimaru;

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

std::optional<int> size_argument(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int size = std::stoi(text);
  if (size < 1) return std::nullopt;
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool ico = !arguments.empty() && arguments[0] == "--ico";
  std::vector<int> sizes;
  for (std::size_t i = ico ? 2 : 0; i < arguments.size() - (ico ? 0 : 1); ++i) {
    const auto size = size_argument(arguments[i]);
    if (!size) {
      sizes.clear();
      break;
    }
    sizes.push_back(*size);
  }
  const bool usable =
      ico ? arguments.size() >= 3 && !sizes.empty() : arguments.size() == 2 && sizes.size() == 1;
  if (!usable) {
    std::cerr << "usage: make_icon SIZE OUTPUT.png\n"
                 "       make_icon --ico OUTPUT.ico SIZE...\n";
    return exit_usage;
  }
  try {
    if (ico) {
      const std::filesystem::path file(arguments[1]);
      console::write_whole_file(file, tools::ico_file(file, sizes));
    } else {
      console::write_png(arguments[1], tools::draw_icon(sizes[0]));
    }
  } catch (const std::exception& error) {
    std::cerr << "make_icon: " << error.what() << std::endl;
    return exit_failure;
  }
  return EXIT_SUCCESS;
}
