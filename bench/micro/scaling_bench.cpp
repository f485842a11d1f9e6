// What the window's sharp scaling costs when fullscreen on a 1920 x 1080 display: the whole
// screen, and the small rectangle of the eye twinkle, into a buffer as the window's surface.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "console/screen.hpp"
#include "console/window_layout.hpp"

namespace {

using namespace kuimaru::console;

void scale_repeatedly(benchmark::State& state, PixelRect damage) {
  constexpr int width = 1920, height = 1080;
  std::vector<Pixel> screen(std::size_t{picture_width} * picture_height);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<Pixel>(i * 2654435761u);
  std::vector<Pixel> window(std::size_t{width} * height);
  WindowScaling scaling;
  scaling.fit(width, height, true);
  const PixelRect area = scaling.window_area(damage);
  for (auto _ : state) {
    scaling.draw(
        screen.data(), area,
        reinterpret_cast<std::byte*>(window.data() + std::size_t(area.y0) * width + area.x0),
        std::ptrdiff_t{width} * 4);
    benchmark::DoNotOptimize(window.data());
  }
  state.SetItemsProcessed(state.iterations() * (area.x1 - area.x0) * (area.y1 - area.y0));
  state.SetLabel("items: window pixels");
}

void BM_SharpScaleWholeScreen(benchmark::State& state) {
  scale_repeatedly(state, {0, 0, picture_width, picture_height});
}
BENCHMARK(BM_SharpScaleWholeScreen)->Unit(benchmark::kMicrosecond);

void BM_SharpScaleTwinkle(benchmark::State& state) {
  scale_repeatedly(state, {560, 300, 567, 307});
}
BENCHMARK(BM_SharpScaleTwinkle)->Unit(benchmark::kMicrosecond);

}  // namespace
