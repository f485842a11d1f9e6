// A damaged window module is refused before it is loaded: one line that says what is wrong with
// it, never a crash.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

// The built module: beside the program in lib/kuimaru/ of the build.
fs::path built_module() {
  return (testing::kuimaru_executable().parent_path() / "../lib/kuimaru/kuimaru-window.so")
      .lexically_normal();
}

TEST(WindowModule, EveryDamageIsOneLineAndNoCrash) {
  const fs::path folder = testing::fresh_folder("window-module");
  fs::copy_file(testing::kuimaru_executable(), folder / "kuimaru");
  const fs::path module = folder / "kuimaru-window.so";
  const auto whole = testing::file_text(built_module());
  ASSERT_GT(whole.size(), 4096u);
  struct Case {
    std::string name;
    std::string content;  // the module's bytes
    std::string damage;
  };
  const std::string cut_short = "is cut short";
  std::vector<Case> cases = {
      {"empty", "", "is not a shared library"},
      {"text", "not a library\n", "is not a shared library"},
      {"an ELF header only", whole.substr(0, 64), cut_short},
  };
  for (const int percent : {1, 10, 50, 90, 99}) {
    cases.push_back(
        {std::to_string(percent) + " %", whole.substr(0, whole.size() * percent / 100), cut_short});
  }
  cases.push_back({"one byte short", whole.substr(0, whole.size() - 1), cut_short});
  std::string other_machine = whole;
  other_machine[18] = static_cast<char>(other_machine[18] + 1);  // e_machine
  cases.push_back({"another machine's", other_machine, "is not a shared library for this machine"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(module);
    std::ofstream(module, std::ios::binary) << c.content;
    const testing::Ran ran =
        testing::run({"/bin/sh", "-c", "DISPLAY=:0 \"$0\" 2>&1; echo \"exit $?\"",
                      (folder / "kuimaru").string()});
    std::string expected =
        "kuimaru: cannot open a window: the window module " + module.string() + " " + c.damage;
    if (c.damage == cut_short) expected += " (" + std::to_string(c.content.size()) + " bytes)";
    EXPECT_EQ(ran.output, expected + " (kuimaru --headless runs without one)\nexit 1\n");
  }
  // A FIFO at its name is refused without waiting for a writer.
  fs::remove(module);
  ASSERT_EQ(::mkfifo(module.c_str(), 0600), 0);
  const testing::Ran fifo = testing::run(
      {"/bin/sh", "-c", "DISPLAY=:0 \"$0\" 2>&1; echo \"exit $?\"", (folder / "kuimaru").string()});
  EXPECT_EQ(fifo.output,
            "kuimaru: cannot open a window: the window module " + module.string() +
                " is not a regular file (kuimaru --headless runs without one)\nexit 1\n");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
