/*
 * Turns timed screen images into one looping GIF, and finds and reads the PNG files that supply
 * them. write_animation feeds the frames in order to a GifWriter, which keeps one image pending
 * because its delay is known only once the next start time arrives. Settling a pending image crops
 * it to what differs from the canvas, LZW-encodes that rectangle and stores it in memory. finish
 * settles the last image and only then lays out the file, since the global colour table at its
 * head must hold the colours of every frame.
 */
#include "tools/animation.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

namespace kuimaru::animation {
namespace {

using console::Pixel;
using console::PixelRect;

constexpr int lzw_max_code_bits = 12;
constexpr unsigned lzw_max_codes = 1u << lzw_max_code_bits;
constexpr std::size_t sub_block_size = 255;
// Do not dispose: each frame is drawn over what the frames before it left.
constexpr std::uint8_t keep_canvas = 1 << 2;

// Codes of any width up to 12 bits, least significant bit first.
class BitPacker {
 public:
  // At most 7 bits wait between calls, so a 12-bit code brings the buffer to 19 bits and never
  // overflows it. Codes 4, 1, 5 at width 3 gather as 0x14C: byte 0x4C goes out and one bit stays.
  void put(unsigned code, int width) {
    buffer_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width;
    for (; bits_ >= 8; bits_ -= 8, buffer_ >>= 8) bytes_.push_back(buffer_ & 0xFF);
  }
  // Pads the last partial byte with zero bits and moves the bytes out, so this ends the packer's
  // use.
  std::vector<std::uint8_t> finish() {
    if (bits_ > 0) bytes_.push_back(buffer_ & 0xFF);
    return std::move(bytes_);
  }

 private:
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// Little-endian, as GIF stores its numbers: 300 becomes 0x2C, 0x01. The value must lie in 0 to
// 65535.
void put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// The smallest rectangle outside which `next` equals `shown`.
PixelRect changed_rect(const std::vector<Pixel>& next, const std::vector<Pixel>& shown, int width,
                       int height) {
  // Starts inside out so that the first differing row sets every edge; x1 and y1 are exclusive.
  // Equal images leave it this way, which store_changes detects through empty().
  PixelRect rect{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    const Pixel* a = next.data() + static_cast<std::size_t>(y) * width;
    const Pixel* b = shown.data() + static_cast<std::size_t>(y) * width;
    const auto [first, rest] = std::mismatch(a, a + width, b);
    if (first == a + width) continue;
    // Needs no bounds check: the row is known to differ at `first`, so the scan from the right
    // stops there at the latest.
    int last = width - 1;
    while (a[last] == b[last]) --last;
    rect.x0 = std::min(rect.x0, static_cast<int>(first - a));
    rect.x1 = std::max(rect.x1, last + 1);
    rect.y0 = std::min(rect.y0, y);
    rect.y1 = y + 1;
  }
  return rect;
}

std::string size_text(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::vector<std::uint8_t> lzw_encode(const std::vector<std::uint8_t>& indices, int min_code_size) {
  const unsigned clear_code = 1u << min_code_size;
  const unsigned end_code = clear_code + 1;
  // (prefix code << 8 | next index) -> the code of that string
  std::unordered_map<std::uint32_t, std::uint16_t> strings;
  // Codes start one bit wider than the indices to make room for the clear and end codes. With
  // min_code_size 2 these are 4 and 5, the first string gets 6 and the width is 3.
  int width = min_code_size + 1;
  unsigned next_code = end_code + 1;
  BitPacker packer;
  packer.put(clear_code, width);
  // The decoder learns each string one code later than the encoder; it widens its codes once
  // its table reaches a power of two, so the encoder does as soon as it has made that code.
  auto widen_for = [&](unsigned code) {
    if (code == (1u << width) && width < lzw_max_code_bits) ++width;
  };
  if (!indices.empty()) {
    unsigned prefix = indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
      // A prefix is below 4096 and an index below 256, so each pair has its own key. While the
      // pair is known the string just grows; otherwise the prefix is written and the pair becomes
      // a new string.
      const std::uint32_t key = (prefix << 8) | indices[i];
      if (const auto found = strings.find(key); found != strings.end()) {
        prefix = found->second;
        continue;
      }
      packer.put(prefix, width);
      strings.emplace(key, static_cast<std::uint16_t>(next_code));
      widen_for(next_code++);
      // Code 4095 has just been given out and 12 bits hold no more. The clear code must still go
      // out at the old width, because the decoder resets its own only after reading it.
      if (next_code == lzw_max_codes) {
        packer.put(clear_code, width);
        strings.clear();
        width = min_code_size + 1;
        next_code = end_code + 1;
      }
      prefix = indices[i];
    }
    // The string still being matched has not been written yet. Indices 1, 1, 1, 1 with
    // min_code_size 2 give 4, 1, 6, 1 in 3 bits; next_code is then 8, so the end code 5 takes 4
    // bits.
    packer.put(prefix, width);
    // The decoder makes one more string from the last code before it reads the end code.
    widen_for(next_code);
  }
  packer.put(end_code, width);

  const std::vector<std::uint8_t> bytes = packer.finish();
  std::vector<std::uint8_t> blocks;
  // Room for the data, a length byte per block and the terminator: 600 bytes become blocks of 255,
  // 255 and 90, 604 bytes in all.
  blocks.reserve(bytes.size() + bytes.size() / sub_block_size + 2);
  for (std::size_t at = 0; at < bytes.size(); at += sub_block_size) {
    const std::size_t length = std::min(sub_block_size, bytes.size() - at);
    blocks.push_back(static_cast<std::uint8_t>(length));
    blocks.insert(blocks.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  blocks.push_back(0);
  return blocks;
}

// The first image fixes the size and the time origin. Each later one settles the image before it,
// so errors about that image's delay also surface here.
void GifWriter::add(Image image, std::int64_t start_ms) {
  if (!have_pending_ && frames_.empty()) {
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF) {
      throw AnimationError("a GIF cannot be " + size_text(image.width, image.height));
    }
    width_ = image.width;
    height_ = image.height;
    first_start_ms_ = start_ms;
    canvas_.assign(static_cast<std::size_t>(width_) * height_, 0);
  } else {
    if (image.width != width_ || image.height != height_) {
      throw AnimationError("the frame is " + size_text(image.width, image.height) +
                           ", the first one " + size_text(width_, height_));
    }
    if (start_ms < pending_start_ms_) {
      throw AnimationError("the frame starts at " + std::to_string(start_ms) +
                           " ms, before the one before it (" + std::to_string(pending_start_ms_) +
                           " ms)");
    }
  }
  index_colours(image);
  // Must run before pending_ is replaced, as it stores the old image with the new one's start as
  // its end.
  if (have_pending_) settle(start_ms, false);
  pending_ = std::move(image);
  pending_start_ms_ = start_ms;
  have_pending_ = true;
}

// Gives each new colour the next index. Indices never change afterwards, so frames already encoded
// stay valid as the table grows. Colours of a frame later left out for being too short still count
// towards the limit.
void GifWriter::index_colours(const Image& image) {
  for (const Pixel pixel : image.pixels) {
    if (colour_index_.contains(pixel)) continue;
    if (colours_.size() == max_colours) {
      throw AnimationError("too many colours: the frames so far have more than " +
                           std::to_string(max_colours));
    }
    colour_index_.emplace(pixel, static_cast<std::uint8_t>(colours_.size()));
    colours_.push_back(pixel);
  }
}

void GifWriter::settle(std::int64_t end_ms, bool last) {
  // Delays from the rounded running total, so that rounding never adds up.
  const std::int64_t end_cs = (end_ms - first_start_ms_ + 5) / 10;
  std::int64_t delay_cs = end_cs - written_cs_;
  if (delay_cs < min_delay_cs) {
    // written_cs_ stays as it was, so the next image takes over this one's time and appears that
    // much earlier. The last image has no successor and gets the minimum instead, which also
    // ensures that finish has at least one frame.
    if (!last) return;
    delay_cs = min_delay_cs;
  }
  if (delay_cs > max_delay_cs) {
    throw AnimationError("a frame lasts " + std::to_string(delay_cs * 10) +
                         " ms, longer than a GIF delay can say");
  }
  store_changes(static_cast<int>(delay_cs));
  written_cs_ += delay_cs;
}

void GifWriter::store_changes(int delay_cs) {
  // The first stored frame covers the whole screen, so the canvas's initial zeros never matter. It
  // also guarantees that frames_.back() exists when a later rectangle is empty.
  const PixelRect rect = frames_.empty() ? PixelRect{0, 0, width_, height_}
                                         : changed_rect(pending_.pixels, canvas_, width_, height_);
  if (rect.empty()) {
    // Nothing changed on screen, so the frame already showing is extended rather than an empty one
    // stored.
    int& shown_for = frames_.back().delay_cs;
    if (shown_for + delay_cs > max_delay_cs) {
      throw AnimationError("a screen lasts " + std::to_string((shown_for + delay_cs) * 10) +
                           " ms, longer than a GIF delay can say");
    }
    shown_for += delay_cs;
    return;
  }
  std::vector<std::uint8_t> indices;
  indices.reserve(static_cast<std::size_t>(rect.x1 - rect.x0) * (rect.y1 - rect.y0));
  for (int y = rect.y0; y < rect.y1; ++y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
      // Keeps the canvas equal to what the viewer shows; outside the rectangle it already matches.
      canvas_[at] = pending_.pixels[at];
      indices.push_back(colour_index_.at(canvas_[at]));
    }
  }
  // Enough bits for the highest index so far, and at least the 2 that GIF demands: 5 colours need
  // 3 bits, 1 or 2 colours still use 2. Stored with the frame because later frames may need more.
  const int min_code_size = std::max(2, static_cast<int>(std::bit_width(colours_.size() - 1)));
  frames_.push_back({rect, delay_cs, min_code_size, lzw_encode(indices, min_code_size)});
}

std::vector<std::uint8_t> GifWriter::finish(std::int64_t hold_ms) {
  if (!have_pending_) throw AnimationError("no frames");
  settle(pending_start_ms_ + hold_ms, true);
  have_pending_ = false;

  std::vector<std::uint8_t> out;
  put_text(out, "GIF89a");
  put16(out, width_);
  put16(out, height_);
  // The table's size is a power of two, written as its exponent less one: 5 colours give 3 bits, a
  // field of 2 and 8 entries, the spare ones filled from pixel value 0.
  const int table_bits = std::max(1, static_cast<int>(std::bit_width(colours_.size() - 1)));
  constexpr std::uint8_t global_table = 0x80;
  constexpr std::uint8_t eight_bits_a_primary = 7 << 4;
  out.push_back(global_table | eight_bits_a_primary | static_cast<std::uint8_t>(table_bits - 1));
  out.push_back(0);  // background colour index
  out.push_back(0);  // square pixels
  for (std::size_t i = 0; i < (std::size_t{1} << table_bits); ++i) {
    const console::Rgb colour = console::unpack(i < colours_.size() ? colours_[i] : 0);
    out.insert(out.end(), {colour.red, colour.green, colour.blue});
  }
  // The application extension that makes viewers loop; 0 loops for ever.
  out.insert(out.end(), {0x21, 0xFF, 11});
  put_text(out, "NETSCAPE2.0");
  out.insert(out.end(), {3, 1, 0, 0, 0});
  for (const StoredFrame& frame : frames_) {
    // The graphic control extension carries the delay and must precede the image it applies to.
    out.insert(out.end(), {0x21, 0xF9, 4, keep_canvas});
    put16(out, frame.delay_cs);
    // Transparent colour index, ignored as its flag is not set, then the block terminator.
    out.insert(out.end(), {0, 0});
    out.push_back(0x2C);
    put16(out, frame.rect.x0);
    put16(out, frame.rect.y0);
    put16(out, frame.rect.x1 - frame.rect.x0);
    put16(out, frame.rect.y1 - frame.rect.y0);
    out.push_back(0);  // no local colour table, not interlaced
    out.push_back(static_cast<std::uint8_t>(frame.min_code_size));
    out.insert(out.end(), frame.data.begin(), frame.data.end());
  }
  out.push_back(0x3B);
  return out;
}

FrameFile frame_file(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  const auto dash = stem.rfind('-');
  const std::string digits = dash == std::string::npos ? "" : stem.substr(dash + 1);
  // Fifteen digits always fit the 64-bit result, so std::stoll cannot go out of range. Only the
  // part after the last dash counts: "a-3-1250.png" starts at 1250 ms.
  const bool is_time = !digits.empty() && digits.size() <= 15 &&
                       std::all_of(digits.begin(), digits.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; });
  if (path.extension() != ".png" || !is_time) {
    throw AnimationError(path.string() +
                         ": not named as a recorded frame (<frame>-<virtual ms>.png)");
  }
  return {path, std::stoll(digits)};
}

std::vector<FrameFile> frame_files(const std::vector<std::filesystem::path>& arguments) {
  std::vector<FrameFile> frames;
  std::string looked_in;
  for (const auto& argument : arguments) {
    looked_in += (looked_in.empty() ? "" : ", ") + argument.string();
    if (!std::filesystem::is_directory(argument)) {
      frames.push_back(frame_file(argument));
      continue;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argument)) {
      if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    // Directory iteration has no set order, while GifWriter::add rejects a start time that goes
    // back. The sort compares text, so "10-" comes before "9-" unless the numbers are zero-padded.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) frames.push_back(frame_file(file));
  }
  if (frames.empty()) throw AnimationError("no frames in " + looked_in);
  return frames;
}

void write_animation(const std::filesystem::path& output, const std::vector<FrameFile>& frames,
                     std::int64_t hold_ms) {
  GifWriter writer;
  for (const FrameFile& frame : frames) {
    Image image;
    try {
      image = console::read_png(frame.path);
    } catch (const std::runtime_error& error) {
      throw AnimationError(error.what());
    }
    try {
      writer.add(std::move(image), frame.start_ms);
    } catch (const AnimationError& error) {
      // Adds the file's path, which the writer does not know.
      throw AnimationError(frame.path.string() + ": " + error.what());
    }
  }
  const std::vector<std::uint8_t> bytes = writer.finish(hold_ms);

  // Written beside the output and renamed over it once complete.
  const std::filesystem::path partial = output.string() + ".partial";
  // Takes the error number by value, since removing the partial file could change errno before the
  // message is built.
  auto fail = [&](int error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw AnimationError("cannot write " + output.string() + ": " + std::strerror(error));
  };
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) fail(errno);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show only now; the check has to
    // follow it and precede the rename.
    file.close();
    if (!file) fail(errno);
  }
  std::error_code error;
  std::filesystem::rename(partial, output, error);
  if (error) fail(error.value());
}

}  // namespace kuimaru::animation
