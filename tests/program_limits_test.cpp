// The kuimaru executable at the system's limits: too little memory, too few descriptors, a
// file-size limit, a script that never ends. Each failure is one line naming its cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "flow/cli/script.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

// The shell words that run kuimaru under `limit`, one of ulimit's options and its value.
std::string under_limit(const std::string& limit) {
  return "sh -c 'ulimit " + limit + " && exec \"$0\" \"$@\"'";
}

// The loader itself cannot map or open the libraries: kuimaru never ran.
bool never_ran(const testing::Outcome& outcome) {
  return outcome.exit_code == 127 &&
         outcome.err.find("error while loading shared libraries") != std::string::npos;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class Limits : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }

  // A headless run of the test's script with its trace in the test's folder, under `limit`
  // (none when empty), in the locale `locale`.
  testing::Outcome run_under(const std::string& limit, const std::string& extra = "",
                             const std::string& locale = "C") const {
    return testing::run_kuimaru(
        "--headless --script '" + (folder_ / "script").string() + "' --trace '" +
            (folder_ / "trace").string() + "' " + extra,
        "", "env LC_ALL=" + locale + " " + (limit.empty() ? "" : under_limit(limit)));
  }

  const fs::path folder_ = testing::fresh_folder("limits");
};

// Address-space limits up to where the run succeeds: wherever memory runs out, the run ends with
// one line that says so, in English or in Japanese, never with an abort or a C++ type's name,
// nor as if the script were at fault.
TEST_F(Limits, TooLittleMemoryIsOneLineThatSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit tried here";
#endif
  std::ofstream(folder_ / "script")
      << "until MainMenuWaiting\nshot " << (folder_ / "shot.png").string() << "\n";
  const auto succeeds = [&](long kib) {
    return run_under("-v " + std::to_string(kib)).exit_code == 0;
  };
  // The least limit that succeeds, to within 64 KiB: no machine needs 1 GiB, none runs in 1 MiB.
  long low = 1024, high = 1024 * 1024;
  ASSERT_TRUE(succeeds(high));
  while (high - low > 64) {
    const long middle = (low + high) / 2;
    (succeeds(middle) ? high : low) = middle;
  }
  // Far below it the C++ runtime itself cannot start (it has no room even to throw); the 4 MiB
  // below it are the run's own.
  const struct {
    const char* locale;
    const char* line;
  } languages[] = {{"C", "kuimaru: out of memory\n"},
                   {"ja_JP.UTF-8", "kuimaru: メモリが足りません\n"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.locale);
    int out_of_memory = 0;
    for (long kib = high - 4 * 1024; kib < high; kib += 64) {
      SCOPED_TRACE("ulimit -v " + std::to_string(kib));
      const auto outcome = run_under("-v " + std::to_string(kib), "", language.locale);
      if (never_ran(outcome) || outcome.exit_code == 0) continue;
      EXPECT_TRUE(outcome.err.starts_with("kuimaru: ")) << outcome.err;
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      EXPECT_EQ(outcome.err.find("std::"), std::string::npos) << outcome.err;
      EXPECT_NE(outcome.exit_code, 134) << outcome.err;
      if (outcome.err == language.line) {
        EXPECT_EQ(outcome.exit_code, 1);
        ++out_of_memory;
      }
    }
    EXPECT_GT(out_of_memory, 0) << "no limit made the run itself run out of memory";
  }
}

// From no free descriptor on: each failure names the descriptor that could not be had, the
// end signals' watch among them, in one line.
TEST_F(Limits, TooFewDescriptorsIsOneLineNamingWhatNeededOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need descriptors that these limits leave none of";
#endif
  std::ofstream(folder_ / "script")
      << "until MainMenuWaiting\nshot " << (folder_ / "shot.png").string() << "\n";
  std::set<std::string> failures;
  bool succeeded = false;
  for (int descriptors = 3; descriptors <= 12 && !succeeded; ++descriptors) {
    SCOPED_TRACE("ulimit -n " + std::to_string(descriptors));
    const auto outcome = run_under("-n " + std::to_string(descriptors),
                                   "--record '" + (folder_ / "frames").string() + "'");
    if (never_ran(outcome)) continue;
    succeeded = outcome.exit_code == 0;
    if (succeeded) break;
    EXPECT_TRUE(outcome.exit_code == 1 || outcome.exit_code == 2) << outcome.exit_code;
    EXPECT_TRUE(outcome.err.starts_with("kuimaru: ")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(": Too many open files\n")) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    failures.insert(outcome.err);
  }
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(failures.contains("kuimaru: cannot watch for signals: Too many open files\n"))
      << ::testing::PrintToString(failures);
}

// A script that never ends is refused once it passes the size limit, before it has run.
TEST_F(Limits, AScriptThatNeverEndsIsRefusedAtItsSizeLimit) {
  const std::string line = "press F1\n";
  const auto line_number = flow::script_size_limit / line.size() + 1;
  const auto endless = testing::run_kuimaru("--headless --script - --trace -", "",
                                            "sh -c 'yes \"press F1\" | exec \"$0\" \"$@\"'");
  EXPECT_EQ(endless.exit_code, 2);
  EXPECT_EQ(endless.err, "kuimaru: standard input: script line " + std::to_string(line_number) +
                             ": the script is longer than 1048576 bytes\n");
  EXPECT_EQ(endless.out, "");
  // A script of exactly the limit runs; one byte more is refused on the line that passes it.
  std::string whole = "until MainMenuWaiting\n";
  int lines = 1;
  while (whole.size() < flow::script_size_limit) {
    const std::size_t length = std::min<std::size_t>(1024, flow::script_size_limit - whole.size());
    whole += std::string(length - 1, ' ') + "\n";
    ++lines;
  }
  std::ofstream(folder_ / "script", std::ios::binary) << whole;
  const auto at_limit = run_under("");
  EXPECT_EQ(at_limit.exit_code, 0) << at_limit.err;
  fs::remove(folder_ / "trace");
  std::ofstream(folder_ / "script", std::ios::binary | std::ios::app) << "\n";
  const auto beyond = run_under("");
  EXPECT_EQ(beyond.exit_code, 2);
  EXPECT_EQ(beyond.err, "kuimaru: " + (folder_ / "script").string() + ": script line " +
                            std::to_string(lines + 1) +
                            ": the script is longer than 1048576 bytes\n");
  EXPECT_EQ(names_in(folder_), std::set<std::string>{"script"});
}

// Under a file-size limit a write that passes it is a write error: the message, its exit code,
// and no temporary beside a shot or a frame; an old shot stays as it was. The limit is in
// 512-byte blocks, as the shell's ulimit -f counts them: the trace passes 4 KiB, a shot and
// one of the frames 512 bytes.
TEST_F(Limits, AFileSizeLimitIsAWriteError) {
  struct Case {
    const char* name;
    const char* script;
    const char* options;  // "@" the test's folder
    int blocks;
    const char* message;  // "@" the test's folder, "#" a frame's name
    int exit_code;
  };
  // clang-format off
  const Case cases[] = {
      {"the trace", "until MainMenuWaiting\n", "--trace @/trace", 8,
       "kuimaru: cannot write the trace @/trace: File too large\n", 1},
      {"a shot", "until MainMenuWaiting\nshot @/shot.png\n", "", 1,
       "kuimaru: @/script: script line 2: cannot write @/shot.png: File too large\n", 2},
      {"a frame", "until MainMenuWaiting\n", "--record @/frames", 1,
       "kuimaru: cannot write @/frames/#: File too large\n", 2},
  };
  // clang-format on
  const auto in_folder = [&](std::string text) {
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
      text.replace(at, 1, folder_.string());
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(folder_ / "script") << in_folder(c.script);
    std::ofstream(folder_ / "shot.png") << "old shot";
    const auto outcome = testing::run_kuimaru(
        "--headless --script '" + (folder_ / "script").string() + "' " + in_folder(c.options), "",
        under_limit("-f " + std::to_string(c.blocks)));
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    const std::string message = in_folder(c.message);
    const auto frame = message.find('#');
    if (frame == std::string::npos) {
      EXPECT_EQ(outcome.err, message);
    } else {
      EXPECT_TRUE(outcome.err.starts_with(message.substr(0, frame)) &&
                  outcome.err.ends_with(message.substr(frame + 1)))
          << outcome.err;
    }
    EXPECT_EQ(testing::file_text(folder_ / "shot.png"), "old shot");
    EXPECT_EQ(names_in(folder_).size(), 2u + (fs::exists(folder_ / "trace") ? 1 : 0) +
                                            (fs::exists(folder_ / "frames") ? 1 : 0));
    if (fs::exists(folder_ / "frames")) {
      for (const auto& frame : names_in(folder_ / "frames"))
        EXPECT_TRUE(frame.ends_with(".png") && frame.size() == 19) << frame;
      fs::remove_all(folder_ / "frames");
    }
    fs::remove(folder_ / "trace");
  }
}

}  // namespace
}  // namespace kuimaru
