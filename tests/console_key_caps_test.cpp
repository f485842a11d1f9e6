// A click or a touch on a key cap that the screen shows is a press of its key; anywhere else it
// is nothing. The console keeps the caps drawn and forgets each that graphics cover.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.hpp"
#include "console/console.hpp"

namespace kuimaru::console {
namespace {

// Two caps side by side, as the key bar lays them: F1 at x 14 to 94, F2 at x 102 to 182.
const std::vector<KeyCapArea> two_caps{{{14, 412, 95, 432}, 1}, {{102, 412, 183, 432}, 2}};

struct PointCase {
  ScreenPoint point;
  std::optional<int> key;
};
// clang-format off
const PointCase points[] = {
    {{54, 421},   1},             // the middle of F1
    {{14, 412},   1},             // its top left pixel
    {{94, 431},   1},             // its bottom right pixel
    {{13, 420},   std::nullopt},  // one pixel left of it
    {{95, 420},   std::nullopt},  // one pixel right of it
    {{54, 411},   std::nullopt},  // one pixel above it
    {{101, 420},  std::nullopt},  // between the caps
    {{102, 420},  2},
    {{182, 431},  2},
    {{183, 431},  std::nullopt},
    {{300, 200},  std::nullopt},  // the board
};
// clang-format on

void expect_keys(const Console& console, const std::string& moment,
                 std::optional<std::optional<int>> everywhere = std::nullopt) {
  for (const auto& [point, key] : points) {
    EXPECT_EQ(console.key_at(point), everywhere ? *everywhere : key)
        << moment << ": " << point.x << ", " << point.y;
  }
}

TEST(KeyCaps, APointPressesTheCapShownThereAndNothingElse) {
  Console console;
  console.perform(FilledBox{14, 412, 94, 431, 14});
  console.perform(FilledBox{102, 412, 182, 431, 14});
  console.key_caps_drawn(two_caps);
  expect_keys(console, "drawn, not shown yet", std::optional<int>{});
  console.show();
  expect_keys(console, "shown");
  // Text over a cap leaves it a cap; graphics elsewhere leave it too.
  console.perform(Locate{2, 23});
  console.perform(Print{"F1 ﾄﾗﾊﾞ- "});
  console.perform(Disc{574, 333, 2, 0});
  console.show();
  expect_keys(console, "captioned");
}

// Graphics over any pixel of a cap take it away from the next show on; a clear takes all.
TEST(KeyCaps, GraphicsOverACapTakeItAway) {
  // clang-format off
  const struct { const char* what; Operation over; std::optional<int> f1, f2; } cases[] = {
      {"an erase box over F2",          FilledBox{102, 411, 415, 431, 15}, 1,            std::nullopt},
      {"an outline inside F1",          Box{15, 412, 93, 431, 15},         std::nullopt, 2},
      {"one pixel of F1's bevel",       Line{94, 431, 94, 431, 1},         std::nullopt, 2},
      {"a line just beside both",       Line{95, 400, 101, 431, 1},        1,            2},
      {"a clear",                       Clear{4},                          std::nullopt, std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Console console;
    console.key_caps_drawn(two_caps);
    console.show();
    console.perform(c.over);
    EXPECT_EQ(console.key_at({54, 421}), 1) << "before the screen shows it";
    console.show();
    EXPECT_EQ(console.key_at({54, 421}), c.f1);
    EXPECT_EQ(console.key_at({142, 421}), c.f2);
  }
}

// The caps' own drawing, before they are named, does not take them away; new caps replace the
// old ones.
TEST(KeyCaps, NewCapsReplaceTheOld) {
  Console console;
  console.key_caps_drawn(two_caps);
  console.show();
  console.perform(FilledBox{190, 412, 270, 431, 14});
  console.key_caps_drawn({{{190, 412, 273, 432}, 3}});
  console.perform(Locate{24, 23});
  console.show();
  EXPECT_EQ(console.key_at({54, 421}), std::nullopt);
  EXPECT_EQ(console.key_at({230, 421}), 3);
}

// A backend that hands over its inputs at the first look.
class PointingBackend final : public Backend {
 public:
  explicit PointingBackend(std::deque<Input> inputs) : inputs_(std::move(inputs)) {}
  double now_ms() const override { return 0; }
  void show(const Pixel*, PixelRect) override {}
  void poll(std::deque<Input>& inputs) override {
    inputs.insert(inputs.end(), inputs_.begin(), inputs_.end());
    inputs_.clear();
  }
  void wait(std::optional<double>, std::deque<Input>& inputs) override { poll(inputs); }
  bool closed() const override { return false; }
  bool can_wait_for_input() const override { return true; }

 private:
  std::deque<Input> inputs_;
};

// Clicks and key presses arrive in the order they came; a click beside every cap is none.
TEST(KeyCaps, ClicksBecomePressesAmongTheKeysInTheirOrder) {
  Console console(std::make_unique<PointingBackend>(
      std::deque<Input>{ScreenPoint{142, 421}, FunctionKey{5}, ScreenPoint{98, 421},
                        ScreenPoint{20, 430}, FunctionKey{3}}));
  console.key_caps_drawn(two_caps);
  console.show();
  std::vector<int> keys;
  while (const auto key = console.take_press()) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<int>{2, 5, 1, 3}));
}

}  // namespace
}  // namespace kuimaru::console
