#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "console/backend.hpp"
#include "console/end_signals.hpp"
#include "console/file_output.hpp"
#include "console/screen.hpp"

namespace kuimaru::console {
namespace {

// No window; time moves only when the program pauses.
class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(std::optional<std::filesystem::path> frame_folder, EndOnSignals ends)
      : frame_folder_(std::move(frame_folder)) {
    // Nothing here blocks, so the request needs no one woken: the run sees it at its next step.
    if (ends == EndOnSignals::Yes) end_signals_.emplace(SignalledEnd::CutShort);
  }

  double now_ms() const override { return clock_ms_; }
  // Without a frame folder the screen goes nowhere, and is not even composed.
  bool needs_screen() const override { return frame_folder_.has_value(); }
  void show(const Pixel* screen, PixelRect) override {
    if (!frame_folder_) return;
    char name[64];
    std::snprintf(name, sizeof name, "%06d-%08lld.png", ++frames_,
                  static_cast<long long>(std::floor(clock_ms_)));
    // A link at a frame's name is refused: the frames go nowhere but into their folder.
    const std::filesystem::path file = *frame_folder_ / name;
    write_whole_file(
        file,
        encode_png(file, {picture_width, picture_height,
                          std::vector<Pixel>(
                              screen, screen + std::size_t{picture_width} * picture_height)}),
        LinkAtFile::Refuse);
  }
  void poll(std::deque<Input>&) override {}
  void wait(std::optional<double> deadline_ms, std::deque<Input>&) override {
    if (deadline_ms) clock_ms_ = std::max(clock_ms_, *deadline_ms);
  }
  bool closed() const override { return end_signals_ && end_signals_->requested(); }
  bool can_wait_for_input() const override { return false; }

 private:
  std::optional<std::filesystem::path> frame_folder_;
  // Empty unless signals were asked for, and closed() then stays false.
  std::optional<EndSignals> end_signals_;
  int frames_ = 0;
  double clock_ms_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(std::optional<std::filesystem::path> frame_folder,
                                               EndOnSignals ends) {
  return std::make_unique<HeadlessBackend>(std::move(frame_folder), ends);
}

}  // namespace kuimaru::console
