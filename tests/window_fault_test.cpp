// A fault in a window run of the test build on the tests' X server: the window system's error
// box, found by its caption and captured, closed by Enter; the exit code, the line on standard
// error and the record. A second fault while the box is up shows no second box.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/fault.hpp"
#include "console/screen.hpp"
#include "tests/support/fault_box.hpp"
#include "tests/support/fault_cases.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using testing::FaultCase;

class WindowFault : public testing::XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    folder_ = testing::fresh_folder(
        std::string("fault-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }

  // Starts the test build in its window with the case's script, its HOME and state folder in
  // the test's own folder.
  std::unique_ptr<testing::Process> start(const FaultCase& fault) {
    std::ofstream(folder_ / "script") << fault.script;
    return std::make_unique<testing::Process>(
        std::vector<std::string>{
            "env", "HOME=" + folder_.string(), "XDG_STATE_HOME=" + (folder_ / "state").string(),
            std::string("KUIMARU_TEST_FAULT=") + fault.name, KUIMARU_FAULT_PROGRAM, "--scale", "1",
            "--script", (folder_ / "script").string()},
        testing::ProcessOptions{folder_, folder_ / "log"});
  }

  // The boxes on the screen: the dialogs captioned with the window's title.
  static bool is_box(const testing::TopWindow& window) { return window.dialog; }

  // Captures the box into the test's folder and checks that it shows a text: more than its
  // background and its button's colours.
  void capture(const std::string& box, const std::string& name) {
    const testing::Capture shown = testing::capture_window(box);
    console::write_png(folder_ / (name + ".png"), shown);
    std::vector<console::Pixel> colours(shown.pixels);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(shown.width, shown.height) << "a box for one line of text";
    EXPECT_GT(colours.size(), 3U) << "the box shows no text";
  }

  // The record says the case's fault, in a window run.
  void expect_record(const FaultCase& fault) {
    testing::expect_fault_record(
        testing::file_text(folder_ / "state/kuimaru/fault-record"), fault, "Linux window",
        fault.name == std::string("exception") ? SIGABRT : SIGSEGV, KUIMARU_VERSION);
  }

  std::string output() const { return testing::file_text(folder_ / "log"); }

  fs::path folder_;
};

TEST_F(WindowFault, ShowsTheBoxUntilEnterThenEndsWithTheRecord) {
  for (const FaultCase& fault :
       {testing::transition_fault(), testing::escaped_exception(), testing::start_up_fault()}) {
    SCOPED_TRACE(fault.name);
    const auto program = start(fault);
    ASSERT_TRUE(program->started()) << program->failure();
    const std::string box = testing::the_window_captioned(console::fault_box_caption, is_box);
    ASSERT_FALSE(box.empty()) << output();
    capture(box, fault.name);
    EXPECT_EQ(program->wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
        << "the program ended with the box up";
    ASSERT_EQ(testing::press_keys(box, {"Return"}), "");
    EXPECT_EQ(program->wait_for_exit(), console::exit_after_fault) << output();
    EXPECT_TRUE(testing::windows_captioned(console::fault_box_caption, is_box).empty());
    // The same text as the box, on standard error for the journal.
    EXPECT_NE(output().find("kuimaru: " + console::fault_box_text(fault.fault) + "\n"),
              std::string::npos)
        << output();
    expect_record(fault);
  }
}

// The run that shows the box faults again, on another thread, while the box is up: the box
// stays the only one, Enter still closes it, and the record is the first fault's.
TEST_F(WindowFault, ASecondFaultWhileTheBoxIsUpShowsNoSecondBox) {
  const FaultCase fault = testing::transition_fault("second");
  const auto program = start(fault);
  ASSERT_TRUE(program->started()) << program->failure();
  const std::string box = testing::the_window_captioned(console::fault_box_caption, is_box);
  ASSERT_FALSE(box.empty()) << output();
  testing::fault_again_while_the_box_is_up(folder_, box, is_box);
  if (HasFatalFailure()) return;
  capture(box, "second");
  EXPECT_EQ(program->wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
      << "the second fault ended the program";
  ASSERT_EQ(testing::press_keys(box, {"Return"}), "");
  EXPECT_EQ(program->wait_for_exit(), console::exit_after_fault) << output();
  const std::string line = "kuimaru: " + console::fault_box_text(fault.fault) + "\n";
  const auto first = output().find(line);
  EXPECT_NE(first, std::string::npos) << output();
  EXPECT_EQ(output().find("続行不可能", first + line.size()), std::string::npos) << output();
  expect_record(fault);
}

}  // namespace
}  // namespace kuimaru
