// make_icon: the desktop icon, the mascot 杭丸 as the program draws it, on a transparent
// square: a PNG of one size, a Windows icon file with several, or the window's table of pixels.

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
  // "SIZE OUTPUT", "--ico OUTPUT SIZE..." or "--table OUTPUT SIZE": the output is the second.
  const std::string mode = !arguments.empty() && arguments[0].starts_with("--") ? arguments[0] : "";
  const std::size_t first_size = mode.empty() ? 0 : 2;
  const std::size_t fixed = mode.empty() ? 1 : 2;
  const std::size_t size_count = arguments.size() > fixed ? arguments.size() - fixed : 0;
  std::vector<int> sizes;
  for (std::size_t i = first_size; i < first_size + size_count; ++i) {
    const auto size = size_argument(arguments[i]);
    if (!size) {
      sizes.clear();
      break;
    }
    sizes.push_back(*size);
  }
  const bool one_size = mode.empty() || mode == "--table";
  const bool usable =
      (mode == "--ico" && !sizes.empty()) || (one_size && sizes.size() == 1 && size_count == 1);
  if (!usable) {
    std::cerr << "usage: make_icon SIZE OUTPUT.png\n"
                 "       make_icon --ico OUTPUT.ico SIZE...\n"
                 "       make_icon --table OUTPUT.cpp SIZE\n";
    return exit_usage;
  }
  try {
    const std::filesystem::path file(arguments[1]);
    if (mode == "--ico") {
      console::write_whole_file(file, tools::ico_file(file, sizes));
    } else if (mode == "--table") {
      const std::string source = tools::window_icon_table_source(sizes[0]);
      console::write_whole_file(
          file, {reinterpret_cast<const unsigned char*>(source.data()), source.size()});
    } else {
      console::write_png(file, tools::draw_icon(sizes[0]));
    }
  } catch (const std::exception& error) {
    std::cerr << "make_icon: " << error.what() << std::endl;
    return exit_failure;
  }
  return EXIT_SUCCESS;
}
