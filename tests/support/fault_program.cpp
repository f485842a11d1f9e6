// A test build of kuimaru: the real start-up layer and flow, with a backend around the real one
// that faults where the test says, in $KUIMARU_TEST_FAULT (this program only; kuimaru itself
// has no such thing):
//   transition      an access violation at the first pause of a category transition
//   exception       an exception that no handler catches, at the first pause of a row flash
//   start-up        an access violation at the start, before any part runs
//   stack-overflow  a recursion without end at the first pause of a category transition
//   second          as transition; then, in the run that reports it, once the file box-seen
//                   stands in the current folder (the test makes it when it has found the
//                   box), another access violation on a thread of its own, after making the
//                   file second-fault there

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/fault.hpp"
#include "flow/cli/start.hpp"

namespace {

using namespace kuimaru;
namespace fs = std::filesystem;

std::string fault_case() {
  const char* named = std::getenv("KUIMARU_TEST_FAULT");
  return named ? named : "";
}

// An access violation that neither the compiler nor the sanitizers see coming: a write to the
// first page, which is never mapped, but not through a null pointer.
void write_through_nothing() {
  constexpr std::uintptr_t first_page = 16;
  volatile int* volatile nowhere = reinterpret_cast<volatile int*>(first_page);
  *nowhere = 1;
}

struct Escaped {};

// A recursion far deeper than any stack, which the compiler keeps: each call's frame is used
// after the call returns.
int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == std::numeric_limits<int>::max()) return frame[0];
  return recurse(depth + 1) + frame[0];
}

class FaultingBackend : public console::Backend {
 public:
  FaultingBackend(std::unique_ptr<console::Backend> real, std::string fault)
      : real_(std::move(real)), fault_(std::move(fault)) {}

  double now_ms() const override { return real_->now_ms(); }
  bool needs_screen() const override { return real_->needs_screen(); }
  void show(const console::Pixel* screen, console::PixelRect damage) override {
    real_->show(screen, damage);
  }
  void poll(std::deque<console::Input>& inputs) override { real_->poll(inputs); }
  void wait(std::optional<double> deadline_ms, std::deque<console::Input>& inputs) override {
    fault_in_a_pause();
    real_->wait(deadline_ms, inputs);
  }
  bool closed() const override { return real_->closed(); }
  bool can_wait_for_input() const override { return real_->can_wait_for_input(); }
  void close() override { real_->close(); }
  void halted() override { real_->halted(); }

 private:
  bool running(const char* module) const {
    const char* running = console::running_statement().module();
    return running && std::strcmp(running, module) == 0;
  }
  void fault_in_a_pause() {
    if (fault_ == "exception" && running("row_flash")) throw Escaped{};
    if ((fault_ == "transition" || fault_ == "second") && running("category_transition"))
      write_through_nothing();
    if (fault_ == "stack-overflow" && running("category_transition")) recurse(0);
  }

  std::unique_ptr<console::Backend> real_;
  std::string fault_;
};

// The second fault, while the first one's box is up.
void fault_once_the_box_is_seen() {
  std::thread([] {
    while (!fs::exists("box-seen")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream("second-fault") << "now\n";
    write_through_nothing();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string fault = fault_case();
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (console::handed_over_fault(arguments)) {
    if (fault == "second") fault_once_the_box_is_seen();
    return flow::start(argc, argv);
  }
  flow::StartHooks hooks;
  hooks.around_backend = [fault](std::unique_ptr<console::Backend> real) {
    if (fault == "start-up") write_through_nothing();
    return std::unique_ptr<console::Backend>(
        std::make_unique<FaultingBackend>(std::move(real), fault));
  };
  return flow::start(argc, argv, hooks);
}
