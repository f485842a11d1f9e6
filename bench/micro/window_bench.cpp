// What a show costs in the real window: the whole screen at scale 1 and 2, and the small
// rectangle of the eye twinkle, on the X server that DISPLAY names.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "console/composition.hpp"
#include "console/console.hpp"
#include "console/window.hpp"

namespace {

using namespace kuimaru::console;

// A screen with graphics and captions over all of it, drawn headless once.
const Console& drawn_screen() {
  static Console console;
  [[maybe_unused]] static const bool drawn = [] {
    Operations picture{Clear{4}, FilledBox{0, 0, 639, 431, 3}, Box{20, 20, 620, 410, 0},
                       Fill{300, 200, 14}, Disc{320, 216, 100, 12}};
    for (int row = 0; row < text_rows; row += 3) {
      text_at(picture, 2, row, "杭丸体験版　トラバース計算　交点計算　逆計算　その他の計算");
    }
    for (const auto& operation : picture) console.perform(operation);
    return true;
  }();
  return console;
}

void show_repeatedly(benchmark::State& state, PixelRect damage) {
  auto window = open_window({static_cast<int>(state.range(0))});
  if (!window.backend) {
    state.SkipWithError(window.error.c_str());
    return;
  }
  const Console& drawn = drawn_screen();
  const std::vector<Pixel> screen = composite(drawn.picture(), drawn.text());
  for (auto _ : state) window.backend->show(screen.data(), damage);
  const auto area = static_cast<std::int64_t>(damage.x1 - damage.x0) * (damage.y1 - damage.y0);
  state.SetItemsProcessed(state.iterations() * area * state.range(0) * state.range(0));
  state.SetLabel("items: window pixels");
}

void BM_ShowWholeScreen(benchmark::State& state) {
  show_repeatedly(state, {0, 0, picture_width, picture_height});
}
BENCHMARK(BM_ShowWholeScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One twinkle disc in the mascot's eye: a few pixels across.
void BM_ShowTwinkle(benchmark::State& state) {
  show_repeatedly(state, {560, 300, 567, 307});
}
BENCHMARK(BM_ShowTwinkle)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::cerr << "window_bench: no X server: set DISPLAY (for instance run it under xvfb-run)\n";
    return 1;
  }
  if (const auto probe = open_window({1}); !probe.backend) {
    std::cerr << "window_bench: cannot open a window on " << display << ": " << probe.error << "\n";
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
