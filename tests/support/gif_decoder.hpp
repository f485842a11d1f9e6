#pragma once

// A GIF decoder of the tests' own, so that the animations are checked against the format
// rather than against the writer that made them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/pixel_rect.hpp"
#include "console/rgb.hpp"

namespace kuimaru::testing {

// The bytes of a GIF in order: little-endian numbers, texts and runs of sub-blocks.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::uint8_t u8() {
    if (at_ >= bytes_.size()) throw std::runtime_error("the GIF ends early");
    return bytes_[at_++];
  }
  int u16() {
    const int low = u8();
    return low | (u8() << 8);
  }
  std::string text(std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<char>(u8()));
    return out;
  }
  // The data of a run of sub-blocks up to the empty one.
  std::vector<std::uint8_t> sub_blocks() {
    std::vector<std::uint8_t> out;
    for (int length = u8(); length != 0; length = u8()) {
      for (int i = 0; i < length; ++i) out.push_back(u8());
    }
    return out;
  }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

// GIF's variable-length LZW decoded back to the indices. `resets`, where given, collects how
// many indices had come out at each clear code after the first.
std::vector<std::uint8_t> lzw_decode(const std::vector<std::uint8_t>& data, int min_code_size,
                                     std::vector<std::size_t>* resets = nullptr);

struct DecodedFrame {
  console::PixelRect rect;
  int delay_cs;
  int disposal;
  std::vector<console::Pixel> canvas;  // what a viewer shows from this frame on
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  std::vector<console::Pixel> colours;
  std::optional<int> loops;
  std::vector<DecodedFrame> frames;
};

// Throws std::runtime_error for what the decoder does not read: another format, a local colour
// table, interlacing, data that ends early or goes on after the trailer.
DecodedGif decode_gif(const std::vector<std::uint8_t>& bytes);

}  // namespace kuimaru::testing
