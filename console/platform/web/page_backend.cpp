#include "console/platform/web/page_backend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <stdexcept>

// The page's script puts the pixels into the canvas, straight from this program's memory.
EM_JS(void, kuimaru_page_put_pixels,
      (const std::uint8_t* rgba, int x, int y, int width, int height), {
        Module.kuimaruPage.putPixels(HEAPU8.buffer, rgba, x, y, width, height);
      });

namespace kuimaru::console {

PageBackend::PageBackend()
    : start_ms_(emscripten_get_now()), screen_(picture_width * picture_height) {}

double PageBackend::real_ms() const {
  return emscripten_get_now() - start_ms_;
}

double PageBackend::now_ms() const {
  return std::max(real_ms(), pause_end_ms_);
}

void PageBackend::show(const Picture& picture, const TextLayer& text, PixelRect damage) {
  compose(picture, text, damage, screen_.data());
  present(screen_.data(), damage);
}

void PageBackend::wait(std::optional<double> deadline_ms, std::deque<int>&) {
  if (!deadline_ms) throw std::logic_error("the page waits for a key in its entry");
  deadline_ = deadline_ms;
  pause_end_ms_ = std::max(pause_end_ms_, *deadline_ms);
}

// The canvas takes bytes red, green, blue and opacity; the screen keeps 0x00RRGGBB words.
void PageBackend::present(const Pixel* screen, PixelRect damage) {
  const int x0 = std::max(damage.x0, 0), x1 = std::min(damage.x1, picture_width);
  const int y0 = std::max(damage.y0, 0), y1 = std::min(damage.y1, picture_height);
  if (x0 >= x1 || y0 >= y1) return;
  const int width = x1 - x0, height = y1 - y0;
  canvas_pixels_.resize(static_cast<std::size_t>(width * height * 4));
  std::uint8_t* out = canvas_pixels_.data();
  for (int y = y0; y < y1; ++y) {
    for (const Pixel* p = screen + y * picture_width + x0; p < screen + y * picture_width + x1; ++p) {
      const Rgb colour = unpack(*p);
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
      *out++ = 0xFF;
    }
  }
  kuimaru_page_put_pixels(canvas_pixels_.data(), x0, y0, width, height);
}

}  // namespace kuimaru::console
