// The window module's table of plain C functions, both sides of it in one program: what the
// program calls arrives at the module's window as it was meant, the inputs come back in
// their order however many there are, a failure comes back as its reason and no exception
// crosses; a table of another version, or a damaged one, is refused by name.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/operation.hpp"
#include "console/window_module.hpp"
#include "console/window_module_export.hpp"

namespace kuimaru::console {
namespace {

// What the module's stand-in window saw, and what it is to do.
struct Log {
  std::optional<WindowOptions> opened;
  std::vector<PixelRect> shown;
  const Pixel* screen = nullptr;
  std::deque<Input> to_bring;  // by the next poll or wait
  std::vector<std::optional<double>> waits;
  int closes = 0;
  int halts = 0;
  bool destroyed = false;
  bool closed = false;
  bool show_throws_a_number = false;
  std::string open_refusal;
};
Log log;

class StandIn final : public Backend {
 public:
  ~StandIn() override { log.destroyed = true; }
  double now_ms() const override { return 12.5; }
  void show(const Pixel* screen, PixelRect damage) override {
    if (log.show_throws_a_number) throw 42;
    if (damage.empty()) throw std::runtime_error("the window cannot be drawn: no damage");
    log.screen = screen;
    log.shown.push_back(damage);
  }
  void poll(std::deque<Input>& inputs) override {
    inputs.insert(inputs.end(), log.to_bring.begin(), log.to_bring.end());
    log.to_bring.clear();
  }
  void wait(std::optional<double> deadline_ms, std::deque<Input>& inputs) override {
    log.waits.push_back(deadline_ms);
    poll(inputs);
  }
  bool closed() const override { return log.closed; }
  bool can_wait_for_input() const override { return log.closes == 0; }
  void close() override { ++log.closes; }
  void halted() override { ++log.halts; }
};

OpenedWindow open_stand_in(const WindowOptions& options) {
  log.opened = options;
  if (!log.open_refusal.empty()) return {nullptr, log.open_refusal};
  return {std::make_unique<StandIn>(), {}};
}

// The fault box, which needs no window: its caption and text, and what it answers.
std::string box_shown;
int show_stand_in_box(const char* caption, const char* text) {
  box_shown = std::string(caption) + ": " + text;
  return -1;
}

constexpr kuimaru_window_table table =
    exported_window_table<open_stand_in>("9.8.7", &show_stand_in_box);

class WindowModule : public ::testing::Test {
 protected:
  void SetUp() override { log = Log{}; }
};

TEST_F(WindowModule, EveryCallReachesTheModulesWindow) {
  ASSERT_EQ(window_table_fault(table, "module", "9.8.7"), "");
  OpenedWindow window = open_window_through(
      table, {.scale = 3, .fullscreen = true, .fullscreen_fit = FullscreenFit::Whole});
  ASSERT_TRUE(window.backend) << window.error;
  ASSERT_TRUE(log.opened);
  EXPECT_EQ(log.opened->scale, 3);
  EXPECT_TRUE(log.opened->fullscreen);
  EXPECT_EQ(log.opened->fullscreen_fit, FullscreenFit::Whole);
  EXPECT_EQ(open_window_through(table, {}).backend->now_ms(), 12.5);
  EXPECT_EQ(log.opened->scale, std::nullopt);
  EXPECT_FALSE(log.opened->fullscreen);
  EXPECT_EQ(log.opened->fullscreen_fit, FullscreenFit::Sharp);
  EXPECT_TRUE(log.destroyed) << "the second window, let go of";
  log.destroyed = false;

  const std::vector<Pixel> screen(std::size_t{picture_width} * picture_height, 0x123456);
  window.backend->show(screen.data(), {1, 2, 3, 4});
  EXPECT_EQ(log.screen, screen.data());
  EXPECT_EQ(log.shown, (std::vector<PixelRect>{{1, 2, 3, 4}}));

  EXPECT_FALSE(window.backend->closed());
  log.closed = true;
  EXPECT_TRUE(window.backend->closed());
  window.backend->halted();
  EXPECT_EQ(log.halts, 1);
  EXPECT_EQ(table.show_fault_box("杭丸体験版", "box"), -1);
  EXPECT_EQ(box_shown, "杭丸体験版: box");
  EXPECT_TRUE(window.backend->can_wait_for_input());
  window.backend->close();
  EXPECT_EQ(log.closes, 1);
  EXPECT_FALSE(window.backend->can_wait_for_input());
  EXPECT_FALSE(log.destroyed);
  window.backend.reset();
  EXPECT_TRUE(log.destroyed);
}

// More inputs than one call carries still arrive whole and in order, through a poll and
// through a wait, which hands its deadline on.
TEST_F(WindowModule, InputsComeBackInTheirOrderHoweverMany) {
  OpenedWindow window = open_window_through(table, {});
  ASSERT_TRUE(window.backend);
  std::deque<Input> brought;
  for (int i = 0; i < 100; ++i) {
    if (i % 3 == 0)
      brought.emplace_back(ScreenPoint{i, 431 - i});
    else
      brought.emplace_back(FunctionKey{i % 5 + 1});
  }
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "wait" : "poll");
    log.to_bring = brought;
    std::deque<Input> inputs{FunctionKey{4}};
    if (waiting)
      window.backend->wait(250.5, inputs);
    else
      window.backend->poll(inputs);
    std::deque<Input> expected{FunctionKey{4}};
    expected.insert(expected.end(), brought.begin(), brought.end());
    EXPECT_EQ(inputs, expected);
  }
  EXPECT_EQ(log.waits, (std::vector<std::optional<double>>{250.5}));
  std::deque<Input> none;
  window.backend->wait(std::nullopt, none);
  EXPECT_EQ(log.waits.back(), std::nullopt);
  EXPECT_TRUE(none.empty());
}

// A failure in the module comes back as the exception that the console's other failures are,
// with the module's reason; one of any other kind says that it is unknown.
TEST_F(WindowModule, AFailureComesBackAsItsReason) {
  log.open_refusal = "display \":9\": x11 not available";
  const OpenedWindow refused = open_window_through(table, {});
  EXPECT_FALSE(refused.backend);
  EXPECT_EQ(refused.error, log.open_refusal);

  log.open_refusal.clear();
  OpenedWindow window = open_window_through(table, {});
  ASSERT_TRUE(window.backend);
  const std::vector<Pixel> screen(std::size_t{picture_width} * picture_height);
  try {
    window.backend->show(screen.data(), {});
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "the window cannot be drawn: no damage");
  }
  log.show_throws_a_number = true;
  try {
    window.backend->show(screen.data(), {0, 0, 1, 1});
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "the window failed for an unknown reason");
  }
}

// The head of a table is read before anything else in it.
TEST_F(WindowModule, ATableOfAnotherVersionOrDamagedIsRefused) {
  const std::string other = "/lib/kuimaru-window.so is not the window module of kuimaru 9.8.7";
  const std::string damaged = "/lib/kuimaru-window.so has a damaged table of window functions";
  // clang-format off
  const struct { const char* what; void (*change)(kuimaru_window_table&); std::string fault; } cases[] = {
      {"whole",                      [](kuimaru_window_table&) {},                          ""},
      {"another layout",             [](kuimaru_window_table& t) { t.version = 2; },        other},
      {"another kuimaru",            [](kuimaru_window_table& t) { t.kuimaru_version = "9.8.6"; }, other},
      {"no kuimaru version",         [](kuimaru_window_table& t) { t.kuimaru_version = nullptr; }, damaged},
      {"shorter",                    [](kuimaru_window_table& t) { t.size -= sizeof(void*); }, damaged},
      {"without its open",           [](kuimaru_window_table& t) { t.open = nullptr; },     damaged},
      {"without its wait",           [](kuimaru_window_table& t) { t.wait = nullptr; },     damaged},
      {"without its destroy",        [](kuimaru_window_table& t) { t.destroy = nullptr; },  damaged},
      {"without its halted",         [](kuimaru_window_table& t) { t.halted = nullptr; },   damaged},
      {"without its fault box",      [](kuimaru_window_table& t) { t.show_fault_box = nullptr; }, damaged},
  };
  // clang-format on
  for (const auto& c : cases) {
    kuimaru_window_table changed = table;
    c.change(changed);
    EXPECT_EQ(window_table_fault(changed, "/lib/kuimaru-window.so", "9.8.7"), c.fault) << c.what;
  }
}

}  // namespace
}  // namespace kuimaru::console
