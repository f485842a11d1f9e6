// The program's side of the window module's table: the window as a console::Backend.

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/message.hpp"
#include "console/window_module.hpp"

namespace kuimaru::console {
namespace {

// Room for the reason of a failure, and for the inputs of one call.
constexpr std::size_t error_room = 1024;
// Both the size of the receiving array and the sign that more may be waiting: a batch of exactly
// this many makes the reader ask again.
constexpr int inputs_per_call = 32;

// Restores the C++ face of a window behind the table: outcomes of 0 become exceptions again, and
// batches of plain structs become Inputs in the caller's queue. It owns the handle but only refers
// to the table, which must therefore outlive it.
class ModuleWindow final : public Backend {
 public:
  ModuleWindow(const kuimaru_window_table& table, kuimaru_window* window)
      : table_(table), window_(window) {}
  ~ModuleWindow() override { table_.destroy(window_); }
  // A copy would destroy the same handle a second time. Declaring these also rules out moving.
  ModuleWindow(const ModuleWindow&) = delete;
  ModuleWindow& operator=(const ModuleWindow&) = delete;

  double now_ms() const override { return table_.now_ms(window_); }

  void show(const Pixel* screen, PixelRect damage) override {
    succeeded(table_.show(window_, screen, {damage.x0, damage.y0, damage.x1, damage.y1},
                          error_.data(), error_.size()));
  }

  // Asks until a batch comes back short: 70 waiting inputs take three calls, of 32, 32 and 6.
  // After exactly 32, a second call that brings 0 ends the loop. Inputs taken before a failing
  // call stay in `inputs`.
  void poll(std::deque<Input>& inputs) override {
    int count = 0;
    do {
      succeeded(table_.poll(window_, received_.data(), inputs_per_call, &count, error_.data(),
                            error_.size()));
      take(count, inputs);
    } while (count == inputs_per_call);
  }

  void wait(std::optional<double> deadline_ms, std::deque<Input>& inputs) override {
    int count = 0;
    // The 0 put in for a missing deadline is not read as a time, since has_deadline is 0 beside
    // it.
    succeeded(table_.wait(window_, deadline_ms ? 1 : 0, deadline_ms.value_or(0), received_.data(),
                          inputs_per_call, &count, error_.data(), error_.size()));
    // Only the first batch may block; a full one is followed by poll, which does not wait.
    take(count, inputs);
    // The rest of what the wait brought.
    if (count == inputs_per_call) poll(inputs);
  }

  bool closed() const override { return table_.closed(window_) != 0; }
  bool can_wait_for_input() const override { return table_.can_wait_for_input(window_) != 0; }
  void close() override { table_.close(window_); }
  void halted() override { table_.halted(window_); }

 private:
  // Must follow its table call directly, as the next failure overwrites the shared buffer. The
  // exception keeps its own copy of the text.
  void succeeded(int outcome) const {
    if (outcome == 0) throw std::runtime_error(error_.data());
  }

  // Reads only the first `count` entries, as the rest may be left from an earlier batch. A kind
  // other than the function key is taken as a screen point.
  void take(int count, std::deque<Input>& inputs) const {
    for (int i = 0; i < count; ++i) {
      const kuimaru_window_input& input = received_[static_cast<std::size_t>(i)];
      if (input.kind == kuimaru_window_function_key)
        inputs.push_back(FunctionKey{input.key});
      else
        inputs.push_back(ScreenPoint{input.x, input.y});
    }
  }

  const kuimaru_window_table& table_;
  kuimaru_window* window_;
  // Zeroed at first, so that it reads as an empty reason until a failure fills it.
  std::array<char, error_room> error_{};
  std::array<kuimaru_window_input, inputs_per_call> received_{};
};

}  // namespace

// The checks run from what can be read in any layout to what needs this one: version, then size,
// then the version text, then the function pointers. Changing the order could read fields that
// another layout places elsewhere.
std::string window_table_fault(const kuimaru_window_table& table, const std::string& module,
                               const char* kuimaru_version) {
  std::string not_ours =
      localized("%s is not the window module of kuimaru %s", {module, kuimaru_version});
  std::string damaged = localized("%s has a damaged table of window functions", {module});
  // The head first, whose layout every version keeps.
  if (table.version != window_table_version) return not_ours;
  // Also keeps a null version text from reaching strcmp below.
  if (table.size != sizeof(kuimaru_window_table) || !table.kuimaru_version) return damaged;
  // The text must match exactly, so a module of another kuimaru release is refused even when its
  // table has the same layout.
  if (std::strcmp(table.kuimaru_version, kuimaru_version) != 0) return not_ours;
  // Every entry is tested here once, so that the calls in ModuleWindow need no null checks.
  const bool whole = table.open && table.show && table.poll && table.wait && table.now_ms &&
                     table.closed && table.can_wait_for_input && table.close && table.destroy &&
                     table.halted && table.show_fault_box;
  return whole ? std::string() : damaged;
}

OpenedWindow open_window_through(const kuimaru_window_table& table, const WindowOptions& options) {
  const kuimaru_window_options chosen{options.scale ? 1 : 0, options.scale.value_or(0),
                                      options.fullscreen ? 1 : 0,
                                      options.fullscreen_fit == FullscreenFit::Whole ? 1 : 0};
  // Zeroed, so a module that returns null without a reason yields an empty error and not stray
  // bytes.
  std::array<char, error_room> error{};
  kuimaru_window* window = table.open(&chosen, error.data(), error.size());
  if (!window) return {nullptr, error.data()};
  return {std::make_unique<ModuleWindow>(table, window), {}};
}

}  // namespace kuimaru::console
