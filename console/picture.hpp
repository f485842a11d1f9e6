#pragma once

// The 640 x 432 picture and the rasterisation of every graphics operation into it.
// Coordinates are reals in picture pixels; they round to the nearest pixel, halves up, and
// everything is clipped to the picture, whatever the coordinates.

#include <bitset>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "console/operation.hpp"
#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"

namespace kuimaru::console {

class Picture {
 public:
  Picture();  // all white
  Picture(const Picture& other);
  Picture& operator=(const Picture& other);
  Picture(Picture&&) noexcept = default;
  Picture& operator=(Picture&&) noexcept = default;
  ~Picture() = default;

  Rgb pixel(int x, int y) const { return unpack(row(y)[x]); }
  // Every pixel, row by row.
  const Pixel* data() const;

  void clear(Rgb colour);
  // 8-connected, both end points drawn.
  void line(Real x1, Real y1, Real x2, Real y2, Rgb colour);
  // The outline through two corners given in either order.
  void box(Real x1, Real y1, Real x2, Real y2, Rgb colour);
  void filled_box(Real x1, Real y1, Real x2, Real y2, Rgb colour);
  // Closed 8-connected outline, horizontal radius r, vertical radius r * aspect.
  void ellipse(Real x, Real y, Real r, Real aspect, Rgb colour);
  // The outline of ellipse() with everything inside it.
  void disc(Real x, Real y, Real r, Real aspect, Rgb colour);
  // Four-neighbour fill: paints every pixel connected to the seed that is not `border`.
  // A seed on the border colour, or outside the picture, does nothing.
  void fill(Real x, Real y, Rgb colour, Rgb border);

  // The pixels changed since the last call, and forget them.
  PixelRect take_damage();

 private:
  // A pixel position that may lie far outside the picture.
  struct WholePoint {
    std::int64_t x, y;
  };
  struct FillSeed {
    int x, y;
  };

  static constexpr int index(int x, int y) { return y * picture_width + x; }

  // Storage that is left as it was allocated, untouched until it is first written.
  template <typename T>
  struct Unwritten : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = Unwritten<U>;
    };
    template <typename U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
  };

  // Row y, painted first if a clear has left it to paint.
  Pixel* row(int y) {
    if (unpainted_rows_[static_cast<std::size_t>(y)]) paint_row(y);
    return pixels_.data() + index(0, y);
  }
  const Pixel* row(int y) const {
    if (unpainted_rows_[static_cast<std::size_t>(y)]) paint_row(y);
    return pixels_.data() + index(0, y);
  }
  void paint_row(int y) const;

  // Writers of whole pixel positions, each clipped to the picture.
  void plot(double x, double y, Pixel value);
  void row_run(double y, double x0, double x1, Pixel value);
  void column_run(double x, double y0, double y1, Pixel value);
  void segment(WholePoint from, WholePoint to, Pixel value);
  std::uint8_t* fill_marks(int y, Pixel border);
  void seed_open_runs(int y, int left, int end, Pixel border);

  // A clear paints a row only when the row is first drawn on or read: the rows that nothing
  // draws on before the next clear are never painted at all, nor their memory touched. Reading
  // paints them, which is why the pixels change under const.
  mutable std::vector<Pixel, Unwritten<Pixel>> pixels_;
  mutable std::bitset<picture_height> unpainted_rows_;
  Pixel cleared_ = pack(white);
  PixelRect damage_;
  // The fill's closed pixels (border colour, or painted by it), marked a row at a time as the
  // fill reaches it, and its stack of seeds; kept between fills to save allocations.
  std::vector<std::uint8_t, Unwritten<std::uint8_t>> fill_closed_;
  std::vector<std::uint8_t> fill_row_marked_;
  std::vector<FillSeed> fill_stack_;
};

}  // namespace kuimaru::console
