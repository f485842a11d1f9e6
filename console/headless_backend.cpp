#include <algorithm>

#include "console/backend.hpp"

namespace kuimaru::console {
namespace {

// No window; time moves only when the program pauses.
class HeadlessBackend final : public Backend {
 public:
  double now_ms() const override { return clock_ms_; }
  void show(const Picture&, const TextLayer&, PixelRect) override {}
  void poll(std::deque<int>&) override {}
  void wait(std::optional<double> deadline_ms, std::deque<int>&) override {
    if (deadline_ms)
      clock_ms_ = std::max(clock_ms_, *deadline_ms);
  }
  bool closed() const override { return false; }
  bool can_wait_for_input() const override { return false; }

 private:
  double clock_ms_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace kuimaru::console
