// What the kuimaru executable loads: a run without a window loads no library of the window
// system, and a window needs its module.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

// Libraries that only a window brings in, as their file names begin.
constexpr std::array window_libraries{"libSDL2",  "libX11",        "libxcb",  "libwayland",
                                      "libpulse", "libasound",     "libdbus", "libdecor",
                                      "libXext",  "kuimaru-window"};

// The window-system libraries that `listing` names (a maps file or the loader's log).
std::vector<std::string> window_libraries_in(const std::string& listing) {
  std::vector<std::string> found;
  for (const char* library : window_libraries) {
    if (listing.find(std::string("/") + library) != std::string::npos ||
        listing.find(std::string("=") + library) != std::string::npos)
      found.emplace_back(library);
  }
  return found;
}

// A tour through every category twice: its trace is larger than a pipe holds.
std::string long_tour() {
  std::string script = "until MainMenuWaiting\n";
  for (int round = 0; round < 2; ++round) {
    for (int k = 1; k <= 4; ++k) {
      script += "press F" + std::to_string(k) + "\nuntil CategoryWaiting " + std::to_string(k) +
                "\npress F5\nuntil MainMenuWaiting\n";
    }
  }
  return script;
}

// The headless run is caught in the middle of writing its trace into a FIFO that the test
// reads only once it has looked at what the process has mapped.
TEST(Libraries, AHeadlessRunMapsNoLibraryOfTheWindowSystem) {
  const fs::path folder = testing::fresh_folder("libraries-headless");
  const fs::path script = folder / "tour.script", trace = folder / "trace";
  std::ofstream(script) << long_tour();
  ASSERT_EQ(::mkfifo(trace.c_str(), 0600), 0);
  // Opened before the program, without blocking, so that the program's open finds a reader.
  const int reader = ::open(trace.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  testing::Process program({testing::kuimaru_executable().string(), "--headless", "--pause-unit-ms",
                            "0", "--script", script.string(), "--trace", trace.string()},
                           {.log = folder / "log"});
  ASSERT_TRUE(program.started()) << program.failure();

  pollfd ready{reader, POLLIN, 0};
  const auto patience_ms = static_cast<int>(std::chrono::milliseconds(testing::patience).count());
  ASSERT_EQ(::poll(&ready, 1, patience_ms), 1) << testing::file_text(folder / "log");
  const std::string maps =
      testing::file_text(fs::path("/proc") / std::to_string(program.pid()) / "maps");
  EXPECT_NE(maps.find("/libc.so"), std::string::npos) << maps;
  EXPECT_EQ(window_libraries_in(maps), std::vector<std::string>{}) << maps;

  const int pipe_bytes = ::fcntl(reader, F_GETPIPE_SZ);
  ::fcntl(reader, F_SETFL, 0);
  long bytes = 0;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    ASSERT_GT(got, 0);
    bytes += got;
  }
  ::close(reader);
  EXPECT_EQ(program.wait_for_exit(), 0) << testing::file_text(folder / "log");
  // More than the pipe held: the program was still running when its maps were read.
  EXPECT_GT(bytes, pipe_bytes);
  fs::remove_all(folder);
}

// The dynamic loader lists every file it loads, those loaded on demand too, in its log.
TEST(Libraries, TheVersionTheHelpAndAnEmptyHeadlessRunLoadNoLibraryOfTheWindowSystem) {
  for (const char* arguments : {"--version", "--help", "--headless"}) {
    const auto outcome = testing::run_kuimaru(arguments, "", "env LD_DEBUG=files");
    EXPECT_EQ(outcome.exit_code, 0) << arguments << outcome.err;
    EXPECT_NE(outcome.err.find("file=libc.so"), std::string::npos) << arguments << outcome.err;
    EXPECT_EQ(window_libraries_in(outcome.err), std::vector<std::string>{})
        << arguments << outcome.err;
  }
}

// A program copied without its window module says why it cannot open a window, in English and
// in Japanese; the loader's own reason stays as it gives it.
TEST(Libraries, WithoutItsModuleTheWindowDoesNotOpenAndSaysWhy) {
  const fs::path folder = testing::fresh_folder("libraries-no-module");
  fs::copy_file(testing::kuimaru_executable(), folder / "kuimaru");
  const auto opened = [&](const char* locale) {
    return testing::run({"/bin/sh", "-c", "DISPLAY=:0 LC_ALL=$1 \"$0\" 2>&1; echo \"exit $?\"",
                         (folder / "kuimaru").string(), locale})
        .output;
  };
  const std::string reason =
      (folder / "../lib/kuimaru/kuimaru-window.so").lexically_normal().string() +
      ": cannot open shared object file: No such file or directory";
  EXPECT_EQ(opened("C"), "kuimaru: cannot open a window: the window module cannot be loaded: " +
                             reason + " (kuimaru --headless runs without one)\nexit 1\n");
  EXPECT_EQ(opened("ja_JP.UTF-8"),
            "kuimaru: ウィンドウを開けません: ウィンドウモジュールを読み込めません: " + reason +
                " (kuimaru --headless ならウィンドウなしで動きます)\nexit 1\n");
  fs::remove_all(folder);
}

// Only the module beside the program or in its lib/kuimaru/ is loaded: never one from the
// current folder, nor one that LD_LIBRARY_PATH or a relative path would find.
TEST(Libraries, AWindowModuleInTheCurrentFolderOrOnTheLibraryPathIsNotLoaded) {
  const fs::path folder = testing::fresh_folder("libraries-module-elsewhere");
  const fs::path bin = folder / "bin", current = folder / "current";
  fs::create_directories(bin);
  fs::create_directories(current / "lib" / "kuimaru");
  fs::copy_file(testing::kuimaru_executable(), bin / "kuimaru");
  const fs::path stand_in = fs::path(KUIMARU_STAND_IN_MODULES) / "NO_TABLE.so";
  fs::copy_file(stand_in, current / "kuimaru-window.so");
  fs::copy_file(stand_in, current / "lib" / "kuimaru" / "kuimaru-window.so");
  const testing::Ran ran = testing::run(
      {"/bin/sh", "-c",
       "cd \"$1\" && LD_LIBRARY_PATH=.:lib/kuimaru:\"$1\" \"$0\" 2>&1; echo \"exit $?\"",
       (bin / "kuimaru").string(), current.string()});
  EXPECT_EQ(ran.output, "kuimaru: cannot open a window: the window module cannot be loaded: " +
                            (folder / "lib/kuimaru/kuimaru-window.so").string() +
                            ": cannot open shared object file: No such file or directory (kuimaru "
                            "--headless runs without one)\nexit 1\n");
  fs::remove_all(folder);
}

// A module that is not this build's (another version of the table's layout or of kuimaru, a
// table cut short or without its functions, no table at all) is refused in one line, before
// any window opens.
TEST(Libraries, AWindowModuleNotOfThisBuildIsRefusedInOneLine) {
  const std::string other = " is not the window module of kuimaru " KUIMARU_VERSION;
  const std::string damaged = " has a damaged table of window functions";
  // clang-format off
  const struct { const char* stand_in; std::string says; } cases[] = {
      {"ANOTHER_LAYOUT",  other},
      {"ANOTHER_KUIMARU", other},
      {"SHORTER",         damaged},
      {"NO_FUNCTIONS",    damaged},
      {"NO_TABLE",        " has no kuimaru_window_functions"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stand_in);
    const fs::path folder = testing::fresh_folder(std::string("libraries-") + c.stand_in);
    fs::copy_file(testing::kuimaru_executable(), folder / "kuimaru");
    fs::copy_file(fs::path(KUIMARU_STAND_IN_MODULES) / (std::string(c.stand_in) + ".so"),
                  folder / "kuimaru-window.so");
    const testing::Ran ran = testing::run(
        {"/bin/sh", "-c", "\"$0\" 2>&1; echo \"exit $?\"", (folder / "kuimaru").string()});
    EXPECT_EQ(ran.output,
              "kuimaru: cannot open a window: " + (folder / "kuimaru-window.so").string() + c.says +
                  " (kuimaru --headless runs without one)\nexit 1\n");
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace kuimaru
