/*
 * Turns the bytes of a GIF into its colours, its loop count and, for each frame, a copy of the
 * whole canvas after that frame. decode_gif reads the header and the global colour table, then
 * block after block up to the trailer. An extension leaves its settings for the images after it;
 * an image's codes go through lzw_decode, and its pixels are drawn over what earlier frames left
 * on the one canvas. Data that ends early, a code outside the table or a wrong pixel count throws
 * instead of giving a partial picture.
 */
#include "tests/support/gif_decoder.hpp"

namespace kuimaru::testing {
namespace {

using console::Pixel;
using console::PixelRect;

// Reads the codes of LZW data and rebuilds the indices they stand for.
class LzwDecoder {
 public:
  // Holds `data` by reference, so the bytes must outlive the decoder.
  LzwDecoder(const std::vector<std::uint8_t>& data, int min_code_size)
      : data_(data),
        min_code_size_(min_code_size),
        clear_code_(1 << min_code_size),
        end_code_(clear_code_ + 1) {
    reset();
  }

  // `resets`, where given, collects how many indices had come out at each clear code after
  // the first.
  std::vector<std::uint8_t> decode(std::vector<std::size_t>* resets) {
    // -1 means that no string has come out since the last clear code, so the next code has nothing
    // to extend.
    int previous = -1;
    for (int code = read_code(); code != end_code_; code = read_code()) {
      if (code == clear_code_) {
        // After the very first code, bit_ equals width_; a clear code there only opens the data
        // and is not collected.
        if (resets && bit_ > static_cast<std::size_t>(width_)) resets->push_back(out_.size());
        reset();
        previous = -1;
        continue;
      }
      const bool known = code < static_cast<int>(table_.size()) && code != clear_code_;
      // One code may run ahead of the table: the entry that add_string is about to make. It needs
      // a previous string to be built from.
      if (!known && (code != static_cast<int>(table_.size()) || previous < 0)) {
        throw std::runtime_error("LZW code " + std::to_string(code) + " is not in the table");
      }
      // A full table of 4096 strings stays as it is, with 12-bit codes, until a clear code.
      if (previous >= 0 && table_.size() < 4096) add_string(previous, code, known);
      put(code);
      previous = code;
    }
    // Up to seven padding bits may follow the end code, but no whole byte: with bit_ at 9, two
    // bytes pass (17 > 16) and three throw (17 <= 24).
    if (bit_ + 8 <= data_.size() * 8) throw std::runtime_error("bytes after the end code");
    return std::move(out_);
  }

 private:
  // A string is the string of its prefix code and one more index.
  struct String {
    int prefix;
    std::uint8_t first, last;
    std::size_t length;
  };

  const String& string(int code) const { return table_[static_cast<std::size_t>(code)]; }

  void reset() {
    // The clear and end codes get empty slots, so the first new string takes the number after
    // them: with a minimum code size of 2 they are 4 and 5, and it becomes 6.
    table_.assign(static_cast<std::size_t>(end_code_ + 1), {});
    for (int i = 0; i < clear_code_; ++i) {
      table_[static_cast<std::size_t>(i)] = {-1, std::uint8_t(i), std::uint8_t(i), 1};
    }
    width_ = min_code_size_ + 1;
  }

  // Codes are packed from the lowest bit up and may cross bytes. With 3-bit codes, a first byte of
  // 0x8C gives 4, then 1, and its top two bits begin the third code.
  int read_code() {
    int code = 0;
    for (int i = 0; i < width_; ++i, ++bit_) {
      if (bit_ / 8 >= data_.size()) throw std::runtime_error("the LZW data ends without end code");
      code |= ((data_[bit_ / 8] >> (bit_ % 8)) & 1) << i;
    }
    return code;
  }

  // The string just being made begins as the one before it.
  void add_string(int previous, int code, bool known) {
    const String& before = string(previous);
    // A code not yet in the table stands for the previous string plus that string's own first
    // index: after code 1, an unknown 6 becomes 1 1.
    const std::uint8_t first = known ? string(code).first : before.first;
    table_.push_back({previous, before.first, first, before.length + 1});
    // The width grows as soon as the table fills it: at 3 bits, adding string 7 makes eight
    // entries, and the next code is read with 4 bits.
    if (table_.size() == (std::size_t{1} << width_) && width_ < 12) ++width_;
  }

  void put(int code) {
    // The prefix chain gives the indices last to first, so room is made for the full length and
    // filled from its end; the roots' prefix of -1 stops the walk.
    out_.resize(out_.size() + string(code).length);
    auto at = out_.end();
    for (; code >= 0; code = string(code).prefix) *--at = string(code).last;
  }

  const std::vector<std::uint8_t>& data_;
  const int min_code_size_;
  const int clear_code_;
  const int end_code_;
  std::vector<String> table_;
  int width_ = 0;
  std::size_t bit_ = 0;
  std::vector<std::uint8_t> out_;
};

}  // namespace

std::vector<std::uint8_t> lzw_decode(const std::vector<std::uint8_t>& data, int min_code_size,
                                     std::vector<std::size_t>* resets) {
  return LzwDecoder(data, min_code_size).decode(resets);
}

namespace {

// The frame's settings that a graphic control extension gives the next image.
struct FrameControl {
  int delay_cs = 0;
  int disposal = 0;
};

void read_extension(ByteReader& in, DecodedGif& gif, FrameControl& control) {
  const int label = in.u8();
  // Read before the label is looked at, so an extension that is not used here is still skipped
  // whole.
  const auto block = in.sub_blocks();
  if (label == 0xF9 && block.size() == 4) {
    control.disposal = (block[0] >> 2) & 7;
    control.delay_cs = block[1] | (block[2] << 8);
  } else if (label == 0xFF && block.size() >= 11 &&
             std::string(block.begin(), block.begin() + 11) == "NETSCAPE2.0") {
    // The identifier's sub-block, then the loop's: 1 and a count.
    if (block.size() != 14 || block[11] != 1) throw std::runtime_error("bad loop block");
    gif.loops = block[12] | (block[13] << 8);
  }
}

// An image descriptor and its data, drawn onto the canvas.
PixelRect read_image(ByteReader& in, const DecodedGif& gif, std::vector<Pixel>& canvas) {
  PixelRect rect;
  rect.x0 = in.u16();
  rect.y0 = in.u16();
  rect.x1 = rect.x0 + in.u16();
  rect.y1 = rect.y0 + in.u16();
  if (in.u8() != 0) throw std::runtime_error("local table or interlace");
  const int min_code_size = in.u8();
  const auto indices = lzw_decode(in.sub_blocks(), min_code_size);
  const auto area = static_cast<std::size_t>(rect.x1 - rect.x0) * (rect.y1 - rect.y0);
  // Also keeps the loop below from reading past the indices.
  if (indices.size() != area) throw std::runtime_error("the frame's pixel count is wrong");
  std::size_t next = 0;
  for (int y = rect.y0; y < rect.y1; ++y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      canvas[static_cast<std::size_t>(y) * gif.width + x] = gif.colours.at(indices[next++]);
    }
  }
  return rect;
}

}  // namespace

DecodedGif decode_gif(const std::vector<std::uint8_t>& bytes) {
  ByteReader in(bytes);
  DecodedGif gif;
  if (in.text(6) != "GIF89a") throw std::runtime_error("not a GIF89a");
  gif.width = in.u16();
  gif.height = in.u16();
  const int flags = in.u8();
  in.u8();  // background
  in.u8();  // aspect
  if (!(flags & 0x80)) throw std::runtime_error("no global colour table");
  // The low three bits give the table's size as a power of two: 0 means 2 colours, 7 means 256.
  for (int i = 0; i < (2 << (flags & 7)); ++i) {
    const std::uint8_t r = in.u8(), g = in.u8(), b = in.u8();
    gif.colours.push_back(console::pack({r, g, b}));
  }
  std::vector<Pixel> canvas(static_cast<std::size_t>(gif.width) * gif.height, 0);
  FrameControl control;
  for (int introducer = in.u8(); introducer != 0x3B; introducer = in.u8()) {
    if (introducer == 0x21) {
      read_extension(in, gif, control);
    } else if (introducer == 0x2C) {
      const PixelRect rect = read_image(in, gif, canvas);
      gif.frames.push_back({rect, control.delay_cs, control.disposal, canvas});
    } else {
      throw std::runtime_error("unknown block " + std::to_string(introducer));
    }
  }
  if (!in.at_end()) throw std::runtime_error("bytes after the trailer");
  return gif;
}

}  // namespace kuimaru::testing
