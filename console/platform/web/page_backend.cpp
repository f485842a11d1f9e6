#include "console/platform/web/page_backend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <stdexcept>

// The page's script puts the pixels into its canvases, straight from this program's memory:
// the device pixels of the page's fit, and on request the screen's own.
EM_JS(void, kuimaru_page_put_pixels,
      (const std::uint8_t* rgba, int x, int y, int width, int height),
      { Module.kuimaruPage.putPixels(HEAPU8.buffer, rgba, x, y, width, height); });
EM_JS(void, kuimaru_page_put_device_pixels,
      (const std::uint8_t* rgba, int x, int y, int width, int height),
      { Module.kuimaruPage.putDevicePixels(HEAPU8.buffer, rgba, x, y, width, height); });

namespace kuimaru::console {

PageBackend::PageBackend() : start_ms_(emscripten_get_now()), screen_(blank_screen()) {}

double PageBackend::real_ms() const {
  return emscripten_get_now() - start_ms_;
}

double PageBackend::now_ms() const {
  return std::max(real_ms(), pause_end_ms_);
}

void PageBackend::wait(std::optional<double> deadline_ms, std::deque<Input>&) {
  if (!deadline_ms) throw std::logic_error("the page waits for a key in its entry");
  deadline_ = deadline_ms;
  pause_end_ms_ = std::max(pause_end_ms_, *deadline_ms);
}

namespace {

// `area` of an image whose rows are `row_length` pixels apart, as the canvas takes it: bytes
// red, green, blue and opacity (the screen keeps 0x00RRGGBB words).
const std::uint8_t* canvas_bytes(const Pixel* image, int row_length, PixelRect area,
                                 std::vector<std::uint8_t>& bytes) {
  bytes.resize(static_cast<std::size_t>((area.x1 - area.x0) * (area.y1 - area.y0) * 4));
  std::uint8_t* out = bytes.data();
  for (int y = area.y0; y < area.y1; ++y) {
    const Pixel* row = image + static_cast<std::ptrdiff_t>(y) * row_length;
    for (const Pixel* p = row + area.x0; p < row + area.x1; ++p) {
      const Rgb colour = unpack(*p);
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
      *out++ = 0xFF;
    }
  }
  return bytes.data();
}

}  // namespace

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
  if (!sharp_) {
    kuimaru_page_put_device_pixels(canvas_bytes(screen_.data(), picture_width, area, canvas_bytes_),
                                   area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    return;
  }
  const int width = sharp_->fill().width, height = sharp_->fill().height;
  const PixelRect shown = sharp_->window_area(area, width, height);
  if (shown.empty()) return;
  sharp_->draw(screen_.data(), shown,
               reinterpret_cast<std::byte*>(sharp_pixels_.data() + shown.y0 * width + shown.x0),
               static_cast<std::ptrdiff_t>(width * sizeof(Pixel)));
  kuimaru_page_put_device_pixels(canvas_bytes(sharp_pixels_.data(), width, shown, canvas_bytes_),
                                 shown.x0, shown.y0, shown.x1 - shown.x0, shown.y1 - shown.y0);
}

void PageBackend::put_screen() {
  kuimaru_page_put_pixels(canvas_bytes(screen_.data(), picture_width,
                                       {0, 0, picture_width, picture_height}, canvas_bytes_),
                          0, 0, picture_width, picture_height);
}

void PageBackend::fit_sharply(int width, int height) {
  if (width > 0 && height > 0) {
    sharp_.emplace(ScaledArea{0, 0, width, height});
    sharp_pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } else {
    sharp_.reset();
    sharp_pixels_ = {};
  }
  show(screen_.data(), {0, 0, picture_width, picture_height});
}

}  // namespace kuimaru::console
