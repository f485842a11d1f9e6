// make_animation: puts the frames of a headless recording together into a looping GIF that
// keeps their virtual timing.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/animation.hpp"

namespace {

constexpr const char* usage =
    "usage: make_animation [--hold-ms MS] OUTPUT.gif FRAME.png|FOLDER...\n"
    "  Frames are named <frame>-<virtual ms>.png, as kuimaru --headless --record writes them;\n"
    "  a folder stands for its frames in name order. The last frame shows for MS\n"
    "  milliseconds (default 2000) before the animation starts again.\n";

constexpr std::int64_t default_hold_ms = 2000;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// Nine digits at most, so the largest value, 999999999, cannot overflow the conversion in main; an
// empty text or a sign is refused, while 0 passes.
bool is_count(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::int64_t hold_ms = default_hold_ms;
  // The option counts only in first place and with a value after it. A lone --hold-ms stays in the
  // list, and its leading dash then leads to the usage text below.
  if (arguments.size() >= 2 && arguments[0] == "--hold-ms") {
    if (!is_count(arguments[1])) {
      std::cerr << "make_animation: --hold-ms takes a number of milliseconds\n" << usage;
      return exit_usage;
    }
    hold_ms = std::stoll(arguments[1]);
    // With the option and its value gone, the output is always argument 0 and the inputs follow
    // it.
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  // An output and at least one input are needed; a dash here means an unknown option, so no output
  // name can begin with one.
  if (arguments.size() < 2 || arguments[0].starts_with("-")) {
    std::cerr << usage;
    return exit_usage;
  }
  try {
    const std::vector<std::filesystem::path> inputs(arguments.begin() + 1, arguments.end());
    kuimaru::animation::write_animation(arguments[0], kuimaru::animation::frame_files(inputs),
                                        hold_ms);
  } catch (const std::exception& error) {
    std::cerr << "make_animation: " << error.what() << std::endl;
    return exit_failure;
  }
  return EXIT_SUCCESS;
}
