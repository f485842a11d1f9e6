// The start-up layer around the flow: the fault handler, the command line, the console and its
// window, the script and the trace.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>

#include "console/console.hpp"
#include "console/end_signals.hpp"
#include "console/fault_platform.hpp"
#include "console/file_output.hpp"
#include "console/message.hpp"
#include "console/platform_arguments.hpp"
#include "console/program_start.hpp"
#include "console/user_log.hpp"
#include "console/utf8_path.hpp"
#include "console/window.hpp"
#include "flow/cli/command_line.hpp"
#include "flow/cli/script.hpp"
#include "flow/cli/start.hpp"
#include "flow/program_flow.hpp"
#include "flow/trace.hpp"

namespace {

using namespace kuimaru;

constexpr int exit_cannot_run = 1;
constexpr int exit_usage = 2;

// The program and its version, then the licences in paragraphs apart, as the manual page's
// COPYRIGHT shows them.
std::string version_text() {
  return "kuimaru " KUIMARU_VERSION "\n" +
         console::localized(
             "Copyright (C) 2026 the kuimaru developers\n"
             "\n"
             "License MIT: <https://opensource.org/license/mit>\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n"
             "\n"
             "GNU Unifont glyphs: GNU GPL v2 or later\n");
}

// A start that cannot go on: its whole message and the exit code.
class StartError : public std::runtime_error {
 public:
  StartError(const std::string& message, int code) : std::runtime_error(message), code(code) {}
  const int code;
};

int complain(const std::string& message, int code) {
  std::cerr << "kuimaru: " << message << std::endl;
  return code;
}

// A failure outside the named kinds says what it is; a lack of memory, whose own text names
// only a C++ type, says so in words, without the memory that a text of its own would take.
int fail_to_run(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) {
    std::cerr << "kuimaru: "
              << console::catalogue_text("out of memory", console::message_language()) << std::endl;
    return exit_cannot_run;
  }
  return complain(error.what(), exit_cannot_run);
}

// The help and the version: written whole to standard output, or an error that says why not.
int print(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return EXIT_SUCCESS;
  return complain(
      console::localized("cannot write standard output: %s", {std::strerror(errno ? errno : EIO)}),
      exit_cannot_run);
}

// Headless without a script the run goes as far as the main menu's wait.
constexpr const char* headless_default_script = "until MainMenuWaiting\n";

std::string script_name(const flow::Options& options) {
  // TRANSLATORS: the name of the script run when none is given, in its error lines.
  if (!options.script) return console::localized("script");
  return *options.script == "-" ? console::localized("standard input") : *options.script;
}

std::vector<flow::ScriptCommand> read_script(const flow::Options& options) {
  try {
    if (options.script) return flow::read_script(*options.script);
    if (!options.headless) return {};
    std::istringstream default_script(headless_default_script);
    return flow::parse_script(default_script);
  } catch (const flow::ScriptFileError& error) {
    throw StartError(error.what(), exit_usage);
  } catch (const flow::ScriptError& error) {
    throw StartError(script_name(options) + ": " + error.what(), exit_usage);
  }
}

// The frame folder is never the trace's file, by any name.
void check_frames_apart_from_trace(const flow::Options& options) {
  if (!options.record || !options.trace || *options.trace == "-") return;
  namespace fs = std::filesystem;
  const fs::path folder = console::utf8_path(*options.record);
  const fs::path trace = console::utf8_path(*options.trace);
  // "f", "./f" and "f/" are one name; links and other names for it are one file.
  std::error_code error;
  const auto name = [&](const fs::path& path) {
    return (fs::absolute(path, error) / "").lexically_normal();
  };
  if (name(folder) == name(trace) || fs::equivalent(folder, trace, error)) {
    throw StartError(
        console::localized("the frame folder %s is the trace's own file", {*options.record}),
        exit_usage);
  }
}

// The frames go into a folder of the program's own: whoever owns the folder could plant links
// or files at the frames' names.
void make_frame_folder(const flow::Options& options) {
  if (!options.record) return;
  const auto cannot = [&](const std::string& cause) {
    return StartError(
        console::localized("cannot make the frame folder %s: %s", {*options.record, cause}),
        exit_usage);
  };
  const std::filesystem::path folder = console::utf8_path(*options.record);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw cannot(error.message());
  try {
    console::check_own_folder(folder);
  } catch (const std::runtime_error& refusal) {
    throw cannot(refusal.what());
  }
}

std::unique_ptr<console::Backend> open_backend(const flow::Options& options) {
  if (options.headless) {
    if (!options.record)
      return console::make_headless_backend(std::nullopt, console::EndOnSignals::Yes);
    return console::make_headless_backend(console::utf8_path(*options.record),
                                          console::EndOnSignals::Yes);
  }
  // The environment serves a menu entry or a shortcut that cannot add options.
  const char* fullscreen = std::getenv("KUIMARU_FULLSCREEN");
  auto window = console::open_window(
      {options.scale, options.fullscreen || (fullscreen && std::string(fullscreen) == "1"),
       options.fullscreen_fit.value_or(console::FullscreenFit::Sharp)});
  if (!window.backend) {
    throw StartError(
        console::localized("cannot open a window: %s (kuimaru --headless runs without one)",
                           {window.error}),
        exit_cannot_run);
  }
  return std::move(window.backend);
}

// The coordinate area's program as the user named it, the option before the environment, made
// absolute now: the current folder takes no part once the menu runs.
std::optional<std::filesystem::path> area_program(const flow::Options& options) {
  const std::string named =
      options.area_program.value_or(console::platform_variable("KUIMARU_AREA_PROGRAM"));
  if (named.empty()) return std::nullopt;
  std::error_code error;
  auto file = std::filesystem::absolute(console::utf8_path(named), error);
  if (error) {
    throw StartError(
        console::localized("cannot find the area program %s: %s", {named, error.message()}),
        exit_usage);
  }
  return file;
}

// Opened only once everything else has started, so that a failed start leaves an old trace
// as it was. Returns where the trace goes, or nothing.
std::ostream* open_trace(const flow::Options& options, std::ofstream& file) {
  if (!options.trace) return nullptr;
  if (*options.trace == "-") return &std::cout;
  const std::filesystem::path path = console::utf8_path(*options.trace);
  file.open(path, std::ios::binary);
  if (!file) {
    throw StartError(
        console::localized("cannot write the trace %s: %s", {*options.trace, std::strerror(errno)}),
        exit_usage);
  }
  // A shot or a frame written over the trace's file would leave the trace going into a file
  // that no name leads to any more.
  // TRANSLATORS: why a file cannot be written, after "cannot write FILE: ".
  console::keep_from_replacement(path, console::localized("the trace's own file"));
  return &file;
}

int drive(const flow::Options& options, const std::vector<flow::ScriptCommand>& script,
          flow::ProgramFlow& program, console::Console& console) {
  try {
    // Headless, the script (given or the default one) is all there is to the run: once it is
    // used up, even with no command at all, the run ends; an end signal before then cut it
    // short, and the exit code says so as shells expect. In the window the menu goes on, and
    // a window closed by a signal ends as one closed by its user.
    const auto end = flow::run_script(script, program, console);
    if (end == flow::ScriptEnd::Closed && options.headless) {
      if (const auto code = console::cut_short_exit_code()) return *code;
    }
    if (end != flow::ScriptEnd::UsedUp || options.headless) return EXIT_SUCCESS;
    program.run();
    return EXIT_SUCCESS;
  } catch (const flow::ScriptError& error) {
    return complain(script_name(options) + ": " + error.what(), exit_usage);
  } catch (const console::FileWriteError& error) {
    // A recorded frame: a file in the folder named on the command line, as a shot's is named
    // in the script.
    return complain(error.what(), exit_usage);
  } catch (const std::exception& error) {
    return fail_to_run(error);
  }
}

// The trace is buffered; it reaches its reader whenever the window shows the screen (so before
// every wait there), before another program starts, and at the end, however the run ends.
int run(const flow::Options& options, const std::vector<flow::ScriptCommand>& script,
        std::optional<std::filesystem::path> program_file,
        std::unique_ptr<console::Backend> backend) {
  console::Console console(std::move(backend),
                           {options.pause_unit_ms, console::own_directory(),
                            console::platform_variable("PATH"), std::move(program_file)});
  std::ofstream trace_file;
  std::ostream* trace_out = open_trace(options, trace_file);
  flow::Trace trace = trace_out
                          ? flow::Trace(*trace_out, *options.trace, options.trace_time, console)
                          : flow::Trace();
  console.set_after_show_and_before_start([&trace] { trace.flush(); });
  // A failed start of the area program is a line the user must find, also without a terminal.
  console::LoggedLines logged(std::cerr);
  std::ostream errors(&logged);
  flow::ProgramFlow program(console, trace, errors);
  int code = drive(options, script, program, console);
  try {
    trace.flush();
  } catch (const flow::TraceError& error) {
    // A run that failed has said why already; the trace's failure may well be that cause.
    if (code == EXIT_SUCCESS) code = complain(error.what(), exit_cannot_run);
  }
  return code;
}

int start_up(int argc, char** argv, const flow::StartHooks& hooks) {
  console::install_fault_handler();
  try {
    const auto arguments = console::platform_arguments(argc, argv);
    if (!arguments)
      throw flow::UsageError(console::localized("an argument is not valid Unicode text"));
    if (const auto fault = console::handed_over_fault(*arguments))
      return flow::report_fault(*fault);
    const flow::Options options = flow::parse_command_line(*arguments);
    if (options.headless) console::set_fault_mode(console::RunMode::Headless);
    if (options.help) return print(flow::help_text());
    if (options.version) return print(version_text());
    // Everything that can fail is checked before the trace file is opened for writing.
    if (const std::string unused = flow::unused_window_options(options); !unused.empty())
      complain(unused, EXIT_SUCCESS);
    const auto script = read_script(options);
    auto program_file = area_program(options);
    check_frames_apart_from_trace(options);
    make_frame_folder(options);
    auto backend = open_backend(options);
    if (hooks.around_backend) backend = hooks.around_backend(std::move(backend));
    return run(options, script, std::move(program_file), std::move(backend));
  } catch (const flow::UsageError& error) {
    // TRANSLATORS: what is wrong with the command line, and where its options are listed.
    return complain(console::localized("%s (kuimaru --help lists the options)", {error.what()}),
                    exit_usage);
  } catch (const StartError& error) {
    return complain(error.what(), error.code);
  } catch (const std::exception& error) {
    return fail_to_run(error);
  }
}

}  // namespace

int kuimaru::flow::start(int argc, char** argv, const StartHooks& hooks) {
  return start_up(argc, argv, hooks);
}
