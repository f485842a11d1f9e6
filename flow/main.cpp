// kuimaru: the start-up menu with its mascot, in a window of its own.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "console/console.hpp"
#include "console/program_start.hpp"
#include "console/window.hpp"
#include "flow/command_line.hpp"
#include "flow/program_flow.hpp"
#include "flow/script.hpp"

namespace {

using namespace kuimaru;

// The window did not open, or the run ended in an exception other than ScriptError.
constexpr int exit_cannot_run = 1;
// The command line, trace file, frame folder or script was refused; also a script command that
// failed during the run.
constexpr int exit_usage = 2;

int complain(const std::string& message, int code) {
  std::cerr << "kuimaru: " << message << std::endl;
  return code;
}

// Headless without a script the run goes as far as the main menu's wait.
constexpr const char* headless_default_script = "until MainMenuWaiting\n";

// Prefix for ScriptError messages, which name the line but not the script. Plain "script" covers
// the built-in headless one.
std::string script_name(const flow::Options& options) {
  if (!options.script) return "script";
  return *options.script == "-" ? "standard input" : *options.script;
}

}  // namespace

// Options, script, trace file and frame folder are settled before a backend is made, so a mistake
// in them ends the run before a window opens. The variables stand outside the try block because
// the later stages and the handlers use them.
int main(int argc, char** argv) {
  flow::Options options;
  std::vector<flow::ScriptCommand> script;
  std::ofstream trace_file;
  std::ostream* trace_out = nullptr;
  try {
    options = flow::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << flow::usage_text;
      return EXIT_SUCCESS;
    }
    if (options.version) {
      std::cout << "kuimaru " KUIMARU_VERSION << std::endl;
      return EXIT_SUCCESS;
    }
    // Read before the trace is opened: opening truncates an existing file, and a bad script should
    // not cost the user the last trace.
    if (options.script) {
      script = flow::read_script(*options.script);
    } else if (options.headless) {
      std::istringstream default_script(headless_default_script);
      script = flow::parse_script(default_script);
    }
    // An unset trace compares unequal to "-", so with no option both branches are passed over and
    // trace_out stays null.
    if (options.trace == "-") {
      trace_out = &std::cout;
    } else if (options.trace) {
      trace_file.open(*options.trace);
      if (!trace_file) {
        throw flow::UsageError("cannot write the trace " + *options.trace + ": " +
                               std::strerror(errno));
      }
      trace_out = &trace_file;
    }
    if (options.record) {
      std::error_code error;
      // A folder that already exists is no error here.
      std::filesystem::create_directories(*options.record, error);
      if (error) {
        throw flow::UsageError("cannot make the frame folder " + *options.record + ": " +
                               error.message());
      }
    }
  } catch (const flow::UsageError& error) {
    return complain(std::string(error.what()) + " (kuimaru --help lists the options)", exit_usage);
  } catch (const flow::ScriptFileError& error) {
    // Unlike ScriptError, this message already names the file, so it gets no prefix.
    return complain(error.what(), exit_usage);
  } catch (const flow::ScriptError& error) {
    return complain(script_name(options) + ": " + error.what(), exit_usage);
  }

  std::unique_ptr<console::Backend> backend;
  if (options.headless) {
    backend = console::make_headless_backend(options.record, console::EndOnSignals::Yes);
  } else {
    auto window = console::open_window({options.scale});
    if (!window.backend) {
      return complain(
          "cannot open a window: " + window.error + " (kuimaru --headless runs without one)",
          exit_cannot_run);
    }
    backend = std::move(window.backend);
  }
  // getenv gives null when PATH is unset, and a string must not be built from null.
  const char* path = std::getenv("PATH");
  // Declared before trace and program, which are both given this console, and so destroyed after
  // them.
  console::Console console(std::move(backend),
                           {options.pause_unit_ms, console::own_directory(), path ? path : ""});
  flow::Trace trace =
      trace_out ? flow::Trace(*trace_out, options.trace_time, console) : flow::Trace();
  flow::ProgramFlow program(console, trace, std::cerr);
  try {
    // Headless, the script (given or the default one) is all there is to the run: once it is
    // used up, even with no command at all, the run ends. In the window the menu goes on.
    const auto end = flow::run_script(script, program, console);
    // After Launched or Closed there is no menu to go on with, even in a window.
    if (end != flow::ScriptEnd::UsedUp || options.headless) return EXIT_SUCCESS;
    program.run();
  } catch (const flow::ScriptError& error) {
    // Must precede the std::exception handler, which would also match a ScriptError and return
    // exit_cannot_run.
    return complain(script_name(options) + ": " + error.what(), exit_usage);
  } catch (const std::exception& error) {
    return complain(error.what(), exit_cannot_run);
  }
  return EXIT_SUCCESS;
}
