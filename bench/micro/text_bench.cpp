#include <benchmark/benchmark.h>

#include <string>

#include "console/composition.hpp"
#include "console/picture.hpp"
#include "console/text_layer.hpp"

namespace {

using namespace kuimaru::console;

constexpr Rgb grey{150, 150, 150};

// 80 columns of full-width and half-width captions; the last row runs past the edge and is cut.
const std::string full_row =
    "【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】F1 ﾄﾗﾊﾞ- 測量計算ｿﾌﾄVer2.1F2交";

void print_full_layer(TextLayer& layer) {
  for (int row = 0; row < text_rows; ++row) {
    benchmark::DoNotOptimize(layer.print(0, row, full_row, grey, 0));
  }
}

// The whole text layer printed, then the whole screen composited: a screen shot of a full page.
void BM_PrintAndComposite(benchmark::State& state) {
  const Picture picture;
  TextLayer layer;
  for (auto _ : state) {
    print_full_layer(layer);
    benchmark::DoNotOptimize(composite(picture, layer).data());
  }
  state.SetItemsProcessed(state.iterations() * text_columns * text_rows);
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * picture_width * picture_height,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintAndComposite)->Unit(benchmark::kMicrosecond);

void BM_PrintFullLayer(benchmark::State& state) {
  TextLayer layer;
  for (auto _ : state) print_full_layer(layer);
  state.SetItemsProcessed(state.iterations() * text_columns * text_rows);
}
BENCHMARK(BM_PrintFullLayer)->Unit(benchmark::kMicrosecond);

void BM_CompositeFullLayer(benchmark::State& state) {
  const Picture picture;
  TextLayer layer;
  print_full_layer(layer);
  for (auto _ : state) benchmark::DoNotOptimize(composite(picture, layer).data());
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * picture_width * picture_height,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompositeFullLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
