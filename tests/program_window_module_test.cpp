// A damaged window module is refused before it is loaded: one line that says what is wrong with
// it, in English or in Japanese, never a crash.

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

// The lines that open a window with the module at `folder`, in the C locale and in a Japanese
// one: what the program says, and its exit code.
std::string window_opened(const fs::path& folder, const char* locale) {
  return testing::run({"/bin/sh", "-c", "DISPLAY=:0 LC_ALL=$1 \"$0\" 2>&1; echo \"exit $?\"",
                       (folder / "kuimaru").string(), locale})
      .output;
}

const std::string english_hint = " (kuimaru --headless runs without one)\nexit 1\n";
const std::string japanese_hint = " (kuimaru --headless ならウィンドウなしで動きます)\nexit 1\n";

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
    std::string japanese;  // the damage in Japanese
  };
  const std::string cut_short = "is cut short";
  const std::string japanese_cut_short = "は途中で切れています";
  std::vector<Case> cases = {
      {"empty", "", "is not a shared library", "は共有ライブラリではありません"},
      {"text", "not a library\n", "is not a shared library", "は共有ライブラリではありません"},
      {"an ELF header only", whole.substr(0, 64), cut_short, japanese_cut_short},
  };
  for (const int percent : {1, 10, 50, 90, 99}) {
    cases.push_back({std::to_string(percent) + " %", whole.substr(0, whole.size() * percent / 100),
                     cut_short, japanese_cut_short});
  }
  cases.push_back(
      {"one byte short", whole.substr(0, whole.size() - 1), cut_short, japanese_cut_short});
  std::string other_machine = whole;
  other_machine[18] = static_cast<char>(other_machine[18] + 1);  // e_machine
  cases.push_back({"another machine's", other_machine, "is not a shared library for this machine",
                   "はこのマシン用の共有ライブラリではありません"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(module);
    std::ofstream(module, std::ios::binary) << c.content;
    std::string expected =
        "kuimaru: cannot open a window: the window module " + module.string() + " " + c.damage;
    std::string japanese = "kuimaru: ウィンドウを開けません: ウィンドウモジュール " +
                           module.string() + " " + c.japanese;
    if (c.damage == cut_short) {
      const std::string size = std::to_string(c.content.size());
      expected += " (" + size + " bytes)";
      japanese += " (" + size + " バイト)";
    }
    EXPECT_EQ(window_opened(folder, "C"), expected + english_hint);
    EXPECT_EQ(window_opened(folder, "ja_JP.UTF-8"), japanese + japanese_hint);
  }
  // A FIFO at its name is refused without waiting for a writer.
  fs::remove(module);
  ASSERT_EQ(::mkfifo(module.c_str(), 0600), 0);
  EXPECT_EQ(window_opened(folder, "C"), "kuimaru: cannot open a window: the window module " +
                                            module.string() + " is not a regular file" +
                                            english_hint);
  EXPECT_EQ(window_opened(folder, "ja_JP.UTF-8"),
            "kuimaru: ウィンドウを開けません: ウィンドウモジュール " + module.string() +
                " は通常のファイルではありません" + japanese_hint);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
