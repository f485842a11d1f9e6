#pragma once

// Animated GIFs of recorded screens: the frames that `kuimaru --headless --record DIR` writes
// at every pause, each showing until the next one's virtual time, put together with their
// real timing.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"
#include "console/screen.hpp"

namespace kuimaru::animation {

// Says in one line why no animation could be made.
class AnimationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using console::Image;

// GIF delays are hundredths of a second. Viewers show a delay under two hundredths as a
// tenth of a second, so a frame shorter than that is left out and its time given to the next.
inline constexpr int min_delay_cs = 2;
inline constexpr int max_delay_cs = 0xFFFF;
inline constexpr int max_colours = 256;

// Builds a looping GIF89a with one global colour table, each frame stored as the rectangle in
// which it differs from what the viewer already shows.
class GifWriter {
 public:
  // The frame shows from start_ms (never earlier than the frame before) until the next
  // frame's start. Throws AnimationError when the frames differ in size or bring more than
  // 256 colours between them, or when start_ms goes back in time.
  void add(Image image, std::int64_t start_ms);
  // The whole file, the last frame held for hold_ms. Throws AnimationError without frames, or
  // when a frame would last longer than a GIF delay can say.
  std::vector<std::uint8_t> finish(std::int64_t hold_ms);

 private:
  struct StoredFrame {
    console::PixelRect rect;
    int delay_cs;
    int min_code_size;
    std::vector<std::uint8_t> data;  // the LZW codes in sub-blocks, with the terminator
  };

  void index_colours(const Image& image);
  // Writes the pending frame with the delay up to end_ms, or leaves it out when too short.
  void settle(std::int64_t end_ms, bool last);
  void store_changes(int delay_cs);

  int width_ = 0;
  int height_ = 0;
  std::int64_t first_start_ms_ = 0;
  std::int64_t written_cs_ = 0;
  bool have_pending_ = false;
  Image pending_;
  std::int64_t pending_start_ms_ = 0;
  std::vector<console::Pixel> canvas_;  // what a viewer shows after the stored frames
  std::vector<StoredFrame> frames_;
  std::vector<console::Pixel> colours_;
  std::unordered_map<console::Pixel, std::uint8_t> colour_index_;
};

// GIF's variable-length LZW: the codes for `indices` with the given minimum code size, packed
// least significant bit first into sub-blocks of at most 255 bytes and closed by an empty one.
std::vector<std::uint8_t> lzw_encode(const std::vector<std::uint8_t>& indices, int min_code_size);

// A frame file of a recording: <frame>-<virtual ms>.png.
struct FrameFile {
  std::filesystem::path path;
  std::int64_t start_ms;
};

// The frame's time from its name; throws AnimationError for a name that does not give one.
FrameFile frame_file(const std::filesystem::path& path);

// The frames named by `arguments` in order, a folder standing for its PNG files sorted by name.
// Throws AnimationError when there are none.
std::vector<FrameFile> frame_files(const std::vector<std::filesystem::path>& arguments);

// Reads the frames, builds the animation and writes it whole or not at all: the file appears
// only once it is complete, and a failure leaves an existing file as it was.
void write_animation(const std::filesystem::path& output, const std::vector<FrameFile>& frames,
                     std::int64_t hold_ms);

}  // namespace kuimaru::animation
