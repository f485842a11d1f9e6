#include "console/platform/web/page_backend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

// The page's script puts the pixels into its canvas straight from this program's memory: the
// rectangle (x, y, w, h) of the canvas's `width` x `height` pixels, which lie there row by row;
// and on request the screen's own.
EM_JS(void, kuimaru_page_put_canvas,
      (const std::uint32_t* rgba, int width, int height, int x, int y, int w, int h),
      { Module.kuimaruPage.putCanvas(HEAPU8.buffer, rgba, width, height, x, y, w, h); });
EM_JS(void, kuimaru_page_put_screen_pixels, (const std::uint32_t* rgba, int width, int height),
      { Module.kuimaruPage.putScreen(HEAPU8.buffer, rgba, width, height); });

namespace kuimaru::console {

namespace {

constexpr std::size_t screen_size = std::size_t{picture_width} * picture_height;

// `area` of an image whose rows are `row_length` pixels apart, into the same place of `canvas`
// as the canvas takes a pixel: the bytes red, green, blue and opacity, which a little-endian
// word holds as 0xFFBBGGRR (the screen keeps 0x00RRGGBB words).
void to_canvas(const Pixel* image, int row_length, PixelRect area, std::uint32_t* canvas) {
  static_assert(std::endian::native == std::endian::little);
  for (int y = area.y0; y < area.y1; ++y) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * row_length;
    for (std::ptrdiff_t at = row + area.x0; at < row + area.x1; ++at) {
      const Pixel pixel = image[at];
      canvas[at] = 0xFF000000U | (pixel & 0xFFU) << 16 | (pixel & 0xFF00U) | (pixel >> 16 & 0xFFU);
    }
  }
}

}  // namespace

PageBackend::PageBackend()
    : start_ms_(emscripten_get_now()), screen_(blank_screen()), canvas_(screen_size) {}

double PageBackend::real_ms() const {
  return emscripten_get_now() - start_ms_;
}

double PageBackend::now_ms() const {
  return std::max(call_ms_, pause_end_ms_);
}

void PageBackend::wait(std::optional<double> deadline_ms, std::deque<Input>&) {
  if (!deadline_ms) throw std::logic_error("the page waits for a key in its entry");
  deadline_ = deadline_ms;
  pause_end_ms_ = std::max(pause_end_ms_, *deadline_ms);
}

void PageBackend::show(const Pixel* screen, PixelRect damage) {
  const PixelRect area{std::max(damage.x0, 0), std::max(damage.y0, 0),
                       std::min(damage.x1, picture_width), std::min(damage.y1, picture_height)};
  if (area.empty()) return;
  if (screen != screen_.data()) {
    for (int y = area.y0; y < area.y1; ++y) {
      std::copy(screen + y * picture_width + area.x0, screen + y * picture_width + area.x1,
                screen_.data() + y * picture_width + area.x0);
    }
  }
  shown_.include(area);
  put(area);
}

void PageBackend::put(PixelRect area) {
  if (!sharp_) {
    to_canvas(screen_.data(), picture_width, area, canvas_.data());
    kuimaru_page_put_canvas(canvas_.data(), picture_width, picture_height, area.x0, area.y0,
                            area.x1 - area.x0, area.y1 - area.y0);
    return;
  }
  const int width = sharp_->fill().width, height = sharp_->fill().height;
  const PixelRect shown = sharp_->window_area(area, width, height);
  if (shown.empty()) return;
  sharp_->draw(screen_.data(), shown,
               reinterpret_cast<std::byte*>(sharp_pixels_.data() + shown.y0 * width + shown.x0),
               static_cast<std::ptrdiff_t>(width * sizeof(Pixel)));
  to_canvas(sharp_pixels_.data(), width, shown, canvas_.data());
  kuimaru_page_put_canvas(canvas_.data(), width, height, shown.x0, shown.y0, shown.x1 - shown.x0,
                          shown.y1 - shown.y0);
}

void PageBackend::put_screen() {
  std::vector<std::uint32_t> pixels(screen_size);
  to_canvas(screen_.data(), picture_width, {0, 0, picture_width, picture_height}, pixels.data());
  kuimaru_page_put_screen_pixels(pixels.data(), picture_width, picture_height);
}

void PageBackend::fit_sharply(int width, int height) {
  if (width > 0 && height > 0) {
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    sharp_.emplace(ScaledArea{0, 0, width, height});
    sharp_pixels_.assign(size, 0);
    canvas_.assign(size, 0);
  } else {
    sharp_.reset();
    sharp_pixels_ = {};
    canvas_.assign(screen_size, 0);
  }
  put({0, 0, picture_width, picture_height});
}

}  // namespace kuimaru::console
