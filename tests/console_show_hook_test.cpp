// The console's hook after a show and before a start: it runs whenever the window shows the
// screen, so before every wait there, and before another program starts; never for the
// headless console.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/backend.hpp"
#include "console/console.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

// A window stand-in that logs its shows and waits; a wait lets 5 ms pass, and the third brings
// F2.
class LoggingBackend final : public console::Backend {
 public:
  explicit LoggingBackend(std::vector<std::string>& log) : log_(log) {}
  double now_ms() const override { return clock_ms_; }
  void show(const console::Pixel*, console::PixelRect) override { log_.push_back("show"); }
  void poll(std::deque<console::Input>&) override {}
  void wait(std::optional<double>, std::deque<console::Input>& presses) override {
    log_.push_back("wait");
    clock_ms_ += 5;
    if (++waits_ == 3) presses.push_back(console::FunctionKey{2});
  }
  bool closed() const override { return false; }
  bool can_wait_for_input() const override { return true; }

 private:
  std::vector<std::string>& log_;
  double clock_ms_ = 0;
  int waits_ = 0;
};

TEST(ConsoleShowHook, EveryShowInTheWindowAndEveryProgramStartIsFollowedByTheHook) {
  std::vector<std::string> log;
  const auto folder = testing::fresh_folder("show-hook");
  console::Console console(std::make_unique<LoggingBackend>(log),
                           {10, folder, ""});  // nothing to start: no PATH, an empty folder
  console.set_after_show_and_before_start([&log] { log.push_back("hook"); });

  console.perform(console::Pause{1});  // 10 ms: two waits of 5
  EXPECT_EQ(log, (std::vector<std::string>{"show", "hook", "wait", "wait"}));
  log.clear();
  EXPECT_TRUE(console.wait_for_press());  // the third wait brings the press
  EXPECT_EQ(log, (std::vector<std::string>{"show", "hook", "wait"}));
  log.clear();
  console.show();
  EXPECT_EQ(log, (std::vector<std::string>{"show", "hook"}));
  log.clear();
  EXPECT_FALSE(console.start(console::StartProgram{"KAZEMIRO.exe"}).started);
  EXPECT_EQ(log, (std::vector<std::string>{"hook"}));
  // Only start() says how a start went, so perform() takes none.
  EXPECT_THROW(console.perform(console::StartProgram{"KAZEMIRO.exe"}), std::invalid_argument);
  std::filesystem::remove_all(folder);
}

TEST(ConsoleShowHook, TheHeadlessConsoleShowsAndWaitsWithoutIt) {
  int calls = 0;
  console::Console console;
  console.set_after_show_and_before_start([&calls] { ++calls; });
  for (int units : {1, 50, 0}) console.perform(console::Pause{units});
  console.press(1);
  EXPECT_TRUE(console.wait_for_press());
  EXPECT_EQ(calls, 0);
  EXPECT_DOUBLE_EQ(console.now_ms(), 510);
}

}  // namespace
}  // namespace kuimaru
