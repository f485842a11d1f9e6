#include <benchmark/benchmark.h>

#include "console/picture.hpp"

namespace {

using namespace kuimaru::console;

constexpr Rgb grey{150, 150, 150};
constexpr Rgb yellow{255, 255, 85};
constexpr double whole_picture = double{picture_width} * picture_height;

void count_pixels(benchmark::State& state, double pixels_per_call) {
  state.counters["pixels/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * pixels_per_call, benchmark::Counter::kIsRate);
}

void BM_ClearWholeScreen(benchmark::State& state) {
  Picture picture;
  bool grey_turn = false;
  for (auto _ : state) {
    picture.clear((grey_turn = !grey_turn) ? grey : white);
    benchmark::DoNotOptimize(picture.data());
  }
  count_pixels(state, whole_picture);
}
BENCHMARK(BM_ClearWholeScreen);

// A fill of the whole white screen; each one spreads over the colour of the one before.
void BM_FillWholeScreen(benchmark::State& state) {
  Picture picture;
  bool grey_turn = false;
  for (auto _ : state) {
    picture.fill(320, 216, (grey_turn = !grey_turn) ? grey : white, black);
    benchmark::DoNotOptimize(picture.data());
  }
  count_pixels(state, whole_picture);
}
BENCHMARK(BM_FillWholeScreen)->Unit(benchmark::kMicrosecond);

// The shape of a category sweep: 50 outlines of about 300 x 200 closing in by a step, then 200
// short connector lines; one such picture per iteration.
void BM_SweepOfBoxesAndLines(benchmark::State& state) {
  constexpr int boxes = 50, lines = 200;
  Picture picture;
  for (auto _ : state) {
    for (int i = 0; i < boxes; ++i) {
      const Real step = static_cast<Real>(i);
      picture.box(100 + step, 80 + step, 400 - step, 280 - step, i % 2 ? white : yellow);
    }
    for (int i = 0; i < lines; ++i) {
      const Real x = static_cast<Real>(20 + 3 * (i % 200)), y = static_cast<Real>(300 + i % 40);
      picture.line(x, y, x + 12, y + 5, black);
    }
    benchmark::DoNotOptimize(picture.take_damage());
  }
  state.SetItemsProcessed(state.iterations() * (boxes + lines));
}
BENCHMARK(BM_SweepOfBoxesAndLines)->Unit(benchmark::kMicrosecond);

// A line two thousand million pixels long: only its visible span is stepped.
void BM_WildLine(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) {
    picture.line(-1e9f, 5, 1e9f, 7, black);
    benchmark::DoNotOptimize(picture.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WildLine);

// The mascot's shapes: outlines and discs of radius 1 to 40, round and at aspect 0.3.
void BM_EllipsesAndDiscs(benchmark::State& state) {
  constexpr int shapes = 40;
  Picture picture;
  for (auto _ : state) {
    for (int i = 1; i <= shapes; ++i) {
      const Real r = static_cast<Real>(i), aspect = i % 2 ? 1.0f : 0.3f;
      picture.ellipse(320, 216, r, aspect, black);
      picture.disc(100, 100, r, aspect, yellow);
    }
    benchmark::DoNotOptimize(picture.take_damage());
  }
  state.SetItemsProcessed(state.iterations() * 2 * shapes);
}
BENCHMARK(BM_EllipsesAndDiscs)->Unit(benchmark::kMicrosecond);

// A circle of radius a million whose arc crosses the picture: only its visible rows and
// columns are worked out.
void BM_HugeArc(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) {
    picture.ellipse(320, -1e6f, 1000100, 1, black);
    picture.disc(320, -1e6f, 1000050, 1, grey);
    benchmark::DoNotOptimize(picture.take_damage());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_HugeArc)->Unit(benchmark::kMicrosecond);

}  // namespace
