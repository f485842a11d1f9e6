// A fault in a headless run of the test build: the line on standard error, the exit code and
// the record in the user's state folder, replaced whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/fault.hpp"
#include "tests/support/fault_cases.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using testing::FaultCase;

class HeadlessFault : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::fresh_folder(
        std::string("fault-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }

  // Runs `program` headless with the case's script in the test's own folder, its HOME unless
  // `environment` sets one, and `environment` besides; its exit status.
  int run(const FaultCase& fault, const std::vector<std::string>& environment = {},
          const std::string& program = KUIMARU_FAULT_PROGRAM) {
    std::ofstream(folder_ / "script") << fault.script;
    std::vector<std::string> command{"env"};
    command.insert(command.end(), environment.begin(), environment.end());
    if (std::none_of(environment.begin(), environment.end(),
                     [](const std::string& word) { return word.starts_with("HOME="); }))
      command.push_back("HOME=" + folder_.string());
    command.insert(command.end(), {std::string("KUIMARU_TEST_FAULT=") + fault.name, program,
                                   "--headless", "--script", (folder_ / "script").string()});
    testing::Process process(command, {folder_, folder_ / "log"});
    return process.wait_for_exit().value_or(-1);
  }
  std::string output() const { return testing::file_text(folder_ / "log"); }
  fs::path state() const { return folder_ / "state"; }
  std::string xdg_state_home() const { return "XDG_STATE_HOME=" + state().string(); }

  fs::path folder_;
};

TEST_F(HeadlessFault, SaysTheBoxsTextAndLeavesTheRecord) {
  // clang-format off
  const struct { FaultCase fault; std::uint32_t code; } cases[] = {
      {testing::transition_fault(),                  SIGSEGV},
      {testing::escaped_exception(),                 SIGABRT},
      {testing::start_up_fault(),                    SIGSEGV},
      {testing::transition_fault("stack-overflow"),  SIGSEGV},
  };
  // clang-format on
  for (const auto& [fault, code] : cases) {
    SCOPED_TRACE(fault.name);
    fs::remove_all(state());
    EXPECT_EQ(run(fault, {xdg_state_home()}), console::exit_after_fault);
    EXPECT_EQ(output(), "kuimaru: " + console::fault_box_text(fault.fault) + "\n");
    testing::expect_fault_record(testing::file_text(state() / "kuimaru/fault-record"), fault,
                                 "Linux headless", code, KUIMARU_VERSION);
  }
}

// The record replaces the one before whole; without a usable XDG_STATE_HOME it goes to
// ~/.local/state.
TEST_F(HeadlessFault, ReplacesTheRecordInTheStateFolder) {
  const FaultCase fault = testing::transition_fault();
  // clang-format off
  const struct { std::vector<std::string> environment; fs::path record; } places[] = {
      {{xdg_state_home()},                     state() / "kuimaru/fault-record"},
      {{"-u", "XDG_STATE_HOME"},               folder_ / ".local/state/kuimaru/fault-record"},
      {{"XDG_STATE_HOME="},                    folder_ / ".local/state/kuimaru/fault-record"},
      {{"XDG_STATE_HOME=relative/state"},      folder_ / ".local/state/kuimaru/fault-record"},
  };
  // clang-format on
  for (const auto& place : places) {
    SCOPED_TRACE(place.record.string());
    fs::create_directories(place.record.parent_path());
    std::ofstream(place.record) << "XMODL=an older fault's, longer than the new record\n"
                                << std::string(400, '#') << "\n";
    EXPECT_EQ(run(fault, place.environment), console::exit_after_fault);
    const std::string text = testing::file_text(place.record);
    EXPECT_TRUE(text.starts_with("XMODL=category_transition\n")) << text;
    EXPECT_EQ(testing::record_values(text).size(), 6U) << text;
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    fs::remove_all(place.record.parent_path());
  }
  EXPECT_FALSE(fs::exists(folder_ / "relative")) << "a relative XDG_STATE_HOME was used";
}

// A record that cannot be written is said, after the fault's line (the system's own words, in
// every language), in the user's language, and the run ends as any fault does.
TEST_F(HeadlessFault, SaysWhenTheRecordCannotBeWritten) {
  std::ofstream(folder_ / "state") << "a file where the state folder would be\n";
  const std::string fault_line =
      "kuimaru: " + console::fault_box_text(testing::transition_fault().fault) + "\n";
  const std::string folder = (state() / "kuimaru").string();
  // clang-format off
  const struct { std::vector<std::string> environment; std::string line; } cases[] = {
      {{"LC_ALL=C", xdg_state_home()},
       "cannot make the folder " + folder + ": Not a directory"},
      {{"LC_ALL=ja_JP.UTF-8", xdg_state_home()},
       "フォルダー " + folder + " を作成できません: Not a directory"},
      {{"-u", "XDG_STATE_HOME", "LC_ALL=C", "HOME=relative"},
       "cannot write the fault's record: neither XDG_STATE_HOME nor HOME names a folder"},
      {{"-u", "XDG_STATE_HOME", "LC_ALL=ja_JP.UTF-8", "HOME=relative"},
       "不具合の記録を書き込めません: XDG_STATE_HOME も HOME もフォルダーを指していません"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(testing::transition_fault(), c.environment), console::exit_after_fault);
    EXPECT_EQ(output(), fault_line + "kuimaru: " + c.line + "\n");
  }
}

// kuimaru itself provokes no fault, whatever its environment says.
TEST_F(HeadlessFault, TheProgramItselfHasNoFaultToProvoke) {
  for (const FaultCase& fault : {testing::transition_fault(), testing::start_up_fault()}) {
    SCOPED_TRACE(fault.name);
    EXPECT_EQ(run(fault, {xdg_state_home()}, testing::kuimaru_executable().string()), 0)
        << output();
    EXPECT_FALSE(fs::exists(state()));
  }
}

}  // namespace
}  // namespace kuimaru
