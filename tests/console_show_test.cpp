// The console composes the screen; a backend only presents the pixels it is handed and the
// part that changed since its last show.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "console/backend.hpp"
#include "console/blank_screen.hpp"
#include "console/composition.hpp"
#include "console/console.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::console {
namespace {

// A window stand-in that keeps what each show hands it.
class RecordingBackend final : public Backend {
 public:
  struct Shown {
    std::optional<std::vector<Pixel>> screen;  // none when the console handed no pixels
    PixelRect damage;
  };

  RecordingBackend(std::vector<Shown>& shows, bool needs_screen)
      : shows_(shows), needs_screen_(needs_screen) {}
  double now_ms() const override { return 0; }
  bool needs_screen() const override { return needs_screen_; }
  void show(const Pixel* screen, PixelRect damage) override {
    Shown shown{std::nullopt, damage};
    if (screen) shown.screen.emplace(screen, screen + std::size_t{picture_width} * picture_height);
    shows_.push_back(std::move(shown));
  }
  void poll(std::deque<Input>&) override {}
  void wait(std::optional<double>, std::deque<Input>&) override {}
  bool closed() const override { return false; }
  bool can_wait_for_input() const override { return false; }

 private:
  std::vector<Shown>& shows_;
  bool needs_screen_;
};

// Each show hands over the whole composed screen, text over the picture, with the damage of
// the graphics and the text drawn since the show before.
TEST(ConsoleShow, TheBackendGetsTheComposedScreenAndWhatChanged) {
  std::vector<RecordingBackend::Shown> shows;
  Console console(std::make_unique<RecordingBackend>(shows, true));
  std::vector<std::vector<Pixel>> composed;
  const auto show = [&] {
    console.show();
    composed.push_back(composite(console.picture(), console.text()));
  };
  console.perform(FilledBox{10, 20, 29, 49, 1});
  console.perform(Locate{40, 10});
  console.perform(Print{"杭丸"});
  show();
  console.perform(Disc{300, 300, 5, 4});
  show();
  show();
  // clang-format off
  const PixelRect damage[] = {
      {10, 20, 352, 198},    // the box, and the four cells of 杭丸 on text row 10
      {295, 295, 306, 306},  // the disc
      {},
  };
  // clang-format on
  ASSERT_EQ(shows.size(), std::size(damage));
  for (std::size_t i = 0; i < shows.size(); ++i) {
    SCOPED_TRACE("show " + std::to_string(i));
    ASSERT_TRUE(shows[i].screen);
    EXPECT_TRUE(*shows[i].screen == composed[i]);
    EXPECT_EQ(shows[i].damage, damage[i]);
  }
  ASSERT_NE(composed[0], composed[1]);
  EXPECT_NE(composed[0], blank_screen());
}

// A backend that throws the screen away is spared its composition.
TEST(ConsoleShow, ABackendThatDoesNotLookAtTheScreenGetsNone) {
  std::vector<RecordingBackend::Shown> shows;
  Console console(std::make_unique<RecordingBackend>(shows, false));
  console.perform(FilledBox{10, 20, 29, 49, 1});
  console.show();
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_FALSE(shows[0].screen);
  EXPECT_EQ(shows[0].damage, (PixelRect{10, 20, 30, 50}));
}

}  // namespace
}  // namespace kuimaru::console
