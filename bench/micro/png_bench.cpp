// What a shot's PNG costs: the main menu's screen, as drawn headless, encoded whole.

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "console/composition.hpp"
#include "console/console.hpp"
#include "console/screen.hpp"
#include "menu/key_bar.hpp"
#include "menu/menu_board.hpp"
#include "opening/opening_screens.hpp"

namespace {

using namespace kuimaru;

const console::Image& main_menu() {
  static const console::Image screen = [] {
    console::Console console;
    console::Operations operations = opening::opening_screens();
    console::append(operations, menu::menu_board());
    console::append(operations, menu::key_bar_caps());
    console::append(operations, menu::key_bar_texts());
    for (const auto& operation : operations) {
      if (!std::holds_alternative<console::Pause>(operation)) console.perform(operation);
    }
    return console::Image{console::picture_width, console::picture_height,
                          console::composite(console.picture(), console.text())};
  }();
  return screen;
}

void BM_EncodeMainMenu(benchmark::State& state) {
  const console::Image& screen = main_menu();
  std::size_t size = 0;
  for (auto _ : state) size = console::encode_png("main-menu.png", screen).size();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(size) + " bytes");
}
BENCHMARK(BM_EncodeMainMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
