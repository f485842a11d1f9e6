// libFuzzer target: any bytes as a script, read and then carried out against a headless run.
// A bad line or a command that cannot go on is a ScriptError, an expected outcome; anything
// else that escapes, and every sanitizer report, is a fault.
//
// The run touches nothing outside itself: shots go into a folder of its own, removed at the
// end, and with no own folder and no PATH no program can be started.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <variant>

#include "console/console.hpp"
#include "flow/cli/script.hpp"
#include "flow/program_flow.hpp"
#include "flow/trace.hpp"

namespace {

using namespace kuimaru;

// Enough to reach every state from any other, few enough to keep each input quick: at most
// this many commands, each performing at most this many steps.
constexpr std::uint64_t fuzz_step_limit = 20'000;
constexpr std::size_t fuzz_command_limit = 64;

class ShotFolder {
 public:
  ShotFolder()
      : folder_(std::filesystem::temp_directory_path() /
                ("kuimaru-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ShotFolder() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  ShotFolder(const ShotFolder&) = delete;
  ShotFolder& operator=(const ShotFolder&) = delete;

  std::filesystem::path file() const { return folder_ / "shot.png"; }

 private:
  std::filesystem::path folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ShotFolder shots;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<flow::ScriptCommand> commands;
  try {
    commands = flow::parse_script(in);
  } catch (const flow::ScriptError&) {
    return 0;
  }
  if (commands.size() > fuzz_command_limit) commands.resize(fuzz_command_limit);
  for (auto& command : commands) {
    if (auto* shot = std::get_if<flow::ShotCommand>(&command)) shot->file = shots.file();
  }
  console::Console console(console::make_headless_backend(), {0, {}, ""});
  std::ostringstream trace_text;
  flow::Trace trace(trace_text, "trace", false, console);
  std::ostringstream errors;
  flow::ProgramFlow flow(console, trace, errors);
  try {
    flow::run_script(commands, flow, console, fuzz_step_limit);
  } catch (const flow::ScriptError&) {
  }
  return 0;
}
