/*
 * Checks the GIF writer, its LZW coder and the path from PNG frames on disk to a finished
 * animation. Most tests encode something, decode it with the support decoder and compare the
 * result with what went in. Writer tests add pictures with start times in milliseconds, then call
 * finish with the time the last one is held; decoded delays are in hundredths of a second. The
 * file tests go through frame_files and write_animation in a folder that each test gets afresh.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "tests/support/gif_decoder.hpp"
#include "tests/support/test_support.hpp"
#include "tools/animation.hpp"

namespace kuimaru::animation {
namespace {

using console::Pixel;
using console::PixelRect;

using testing::ByteReader;
using testing::decode_gif;
using testing::DecodedGif;
using testing::lzw_decode;

// A small picture, every frame different: a background and one pixel in another colour.
Image marked_image(int mark, int width = 7, int height = 5) {
  Image image{width, height,
              std::vector<Pixel>(static_cast<std::size_t>(width) * height, 0xFFFFFF)};
  // The mark counts pixels row by row and wraps at the picture's size: in 7 x 5, mark 8 is (1, 1),
  // 34 is the last pixel, and 35 would give the same picture as 0.
  image.pixels[static_cast<std::size_t>(mark) % image.pixels.size()] = 0x0000AA;
  return image;
}

std::vector<int> delays(const DecodedGif& gif) {
  std::vector<int> out;
  for (const auto& frame : gif.frames) out.push_back(frame.delay_cs);
  return out;
}

TEST(GifWriterTest, EveryFrameShowsItsPixelsForItsTimeAndTheAnimationLoops) {
  const std::vector<Image> images{marked_image(0), marked_image(8), marked_image(34)};
  GifWriter writer;
  writer.add(images[0], 0);
  writer.add(images[1], 500);
  writer.add(images[2], 1200);
  const DecodedGif gif = decode_gif(writer.finish(800));

  EXPECT_EQ(gif.width, 7);
  EXPECT_EQ(gif.height, 5);
  // In a GIF a loop count of 0 means repeating for ever.
  EXPECT_EQ(gif.loops, 0);
  ASSERT_EQ(gif.frames.size(), 3u);
  // Each delay is the gap to the next start: 500 - 0 ms gives 50, 1200 - 500 gives 70, and the
  // hold of 800 gives 80.
  EXPECT_EQ(delays(gif), (std::vector<int>{50, 70, 80}));
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(gif.frames[i].canvas, images[i].pixels) << "frame " << i;
    // Disposal 1 leaves the frame in place, which a later frame storing only its changed rectangle
    // relies on.
    EXPECT_EQ(gif.frames[i].disposal, 1) << "frame " << i;
  }
  // Two colours: the smallest table, two entries.
  EXPECT_EQ(gif.colours, (std::vector<Pixel>{0x0000AA, 0xFFFFFF}));
}

// One add call is made per entry of start_ms. shown holds indices into start_ms and has one entry
// for each delay in delays_cs.
struct TimingCase {
  const char* what;
  std::vector<std::int64_t> start_ms;
  std::int64_t hold_ms;
  std::vector<int> delays_cs;
  std::vector<int> shown;  // which frames are stored, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description when a case
// fails.
void PrintTo(const TimingCase& c, std::ostream* out) {
  *out << c.what;
}

class GifTimingTest : public ::testing::TestWithParam<TimingCase> {};

// Rounding the total rather than each gap keeps errors from adding up: starts 0, 333, 666, 1000
// and the end at 1500 ms fall on 0, 33, 67, 100 and 150, so the delays are 33, 34, 33, 50. With
// starts 10 ms apart, frame 0 would last one hundredth, so it is dropped and frame 1 is shown for
// both hundredths.
TEST_P(GifTimingTest, DelaysFollowTheRunningTotalAndShortFramesGiveTheirTimeToTheNext) {
  const TimingCase& c = GetParam();
  GifWriter writer;
  for (std::size_t i = 0; i < c.start_ms.size(); ++i) {
    // Marks differ from frame to frame, since equal neighbours would be merged and hide what the
    // timing rules do.
    writer.add(marked_image(static_cast<int>(i)), c.start_ms[i]);
  }
  const DecodedGif gif = decode_gif(writer.finish(c.hold_ms));
  EXPECT_EQ(delays(gif), c.delays_cs);
  ASSERT_EQ(gif.frames.size(), c.shown.size());
  for (std::size_t i = 0; i < c.shown.size(); ++i) {
    EXPECT_EQ(gif.frames[i].canvas, marked_image(c.shown[i]).pixels) << "frame " << i;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, GifTimingTest, ::testing::Values(
    TimingCase{"thirds of a second keep their total", {0, 333, 666, 1000}, 500,
               {33, 34, 33, 50}, {0, 1, 2, 3}},
    TimingCase{"the time starts at the first frame", {3200, 3300}, 3000, {10, 300}, {0, 1}},
    TimingCase{"hundredth-long frames go by twos", {0, 10, 20, 30, 40}, 1000,
               {2, 2, 100}, {1, 3, 4}},
    TimingCase{"a frame of no time is left out", {0, 0, 500}, 100, {50, 10}, {1, 2}},
    TimingCase{"the last frame shows at least two hundredths", {0, 500}, 0, {50, 2}, {0, 1}},
    TimingCase{"a single frame is held", {7}, 1234, {123}, {0}}));
// clang-format on

TEST(GifWriterTest, AnUnchangedFrameLengthensTheOneBefore) {
  GifWriter writer;
  writer.add(marked_image(3), 0);
  writer.add(marked_image(3), 100);
  writer.add(marked_image(4), 300);
  const DecodedGif gif = decode_gif(writer.finish(100));
  // The second picture equals the first, so the first lasts until 300 ms.
  EXPECT_EQ(delays(gif), (std::vector<int>{30, 10}));
}

TEST(GifWriterTest, OnlyTheChangedRectangleIsStored) {
  Image first{640, 432, std::vector<Pixel>(640 * 432, 0xFFFFFF)};
  Image second = first;
  for (int y = 50; y < 52; ++y) {
    for (int x = 100; x < 103; ++x) second.pixels[static_cast<std::size_t>(y) * 640 + x] = 0xAA0000;
  }
  // This lone pixel at (120, 60) stretches the rectangle beyond the 3 x 2 block at (100, 50).
  // Right and bottom are exclusive, hence 121 and 61.
  second.pixels[60 * 640 + 120] = 0x00AA00;
  GifWriter writer;
  writer.add(first, 0);
  writer.add(second, 100);
  const DecodedGif gif = decode_gif(writer.finish(100));
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].rect, (PixelRect{0, 0, 640, 432}));
  EXPECT_EQ(gif.frames[1].rect, (PixelRect{100, 50, 121, 61}));
  EXPECT_EQ(gif.frames[1].canvas, second.pixels);
}

TEST(GifWriterTest, ColoursUpTo256InAllAndNoMore) {
  // 16 x 16 pixels, each its own colour.
  auto many_colours = [](Pixel first) {
    Image image{16, 16, std::vector<Pixel>(256)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      image.pixels[i] = first + static_cast<Pixel>(i);
    }
    return image;
  };
  GifWriter writer;
  const Image image = many_colours(0x101000);
  writer.add(image, 0);
  const DecodedGif gif = decode_gif(writer.finish(100));
  EXPECT_EQ(gif.colours.size(), 256u);
  EXPECT_EQ(gif.frames.at(0).canvas, image.pixels);

  GifWriter across_frames;
  across_frames.add(many_colours(0x101000), 0);
  try {
    // The second picture shares 255 colours with the first and adds only 0x101100. The limit
    // therefore counts over all frames, and add itself must throw.
    across_frames.add(many_colours(0x101001), 100);
    FAIL() << "a 257th colour was taken";
  } catch (const AnimationError& error) {
    EXPECT_NE(std::string(error.what()).find("too many colours"), std::string::npos)
        << error.what();
  }
}

TEST(GifWriterTest, RefusesWhatCannotBeAnAnimation) {
  EXPECT_THROW(GifWriter().finish(100), AnimationError);
  {
    GifWriter writer;
    writer.add(marked_image(0, 7, 5), 0);
    // The size differs by one column from the first frame's.
    EXPECT_THROW(writer.add(marked_image(0, 8, 5), 100), AnimationError);
  }
  {
    GifWriter writer;
    writer.add(marked_image(0), 100);
    // Start times may not run backwards.
    EXPECT_THROW(writer.add(marked_image(1), 90), AnimationError);
  }
  {
    GifWriter writer;
    writer.add(marked_image(0), 0);
    // The hold is one hundredth of a second longer than max_delay_cs allows.
    EXPECT_THROW(writer.finish(std::int64_t{max_delay_cs} * 10 + 10), AnimationError);
  }
}

// Indices from a fixed linear congruential sequence, the same on every platform.
std::vector<std::uint8_t> noise(std::size_t length, int min_code_size) {
  std::vector<std::uint8_t> out(length);
  std::uint32_t state = 12345;
  for (auto& value : out) {
    state = state * 1664525u + 1013904223u;
    // The upper bits are taken because the low bits of such a sequence repeat after short periods.
    // Sizes 2 and 8 give values 0 to 3 and 0 to 255; more than 8 would not fit the byte.
    value = static_cast<std::uint8_t>((state >> 16) % (1u << min_code_size));
  }
  return out;
}

// The encoder's output is a chain of sub-blocks, which sub_blocks joins before decoding; at_end
// then proves that nothing follows the chain. A failed ASSERT leaves only this helper, so the
// caller's loop goes on.
void expect_round_trip(const std::vector<std::uint8_t>& indices, int min_code_size) {
  const auto blocks = lzw_encode(indices, min_code_size);
  ByteReader reader(blocks);
  std::vector<std::uint8_t> data = reader.sub_blocks();
  EXPECT_TRUE(reader.at_end());
  ASSERT_EQ(lzw_decode(data, min_code_size), indices)
      << indices.size() << " indices, code size " << min_code_size;
}

// Each length ends the codes at another place: just before or after a change of code width.
TEST(LzwTest, DecodesToTheIndicesForEveryLength) {
  for (const int min_code_size : {2, 8}) {
    const auto indices = noise(1500, min_code_size);
    // Length 0 is included: an empty input must still give a stream that decodes to nothing.
    for (std::size_t length = 0; length <= indices.size(); ++length) {
      expect_round_trip({indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(length)},
                        min_code_size);
    }
  }
}

// The table starts again once it holds 4096 codes; the codes may end just before or after.
TEST(LzwTest, DecodesAroundTheTablesReset) {
  const auto indices = noise(40'000, 2);
  std::vector<std::size_t> resets;
  const auto blocks = lzw_encode(indices, 2);
  ByteReader reader(blocks);
  ASSERT_EQ(lzw_decode(reader.sub_blocks(), 2, &resets), indices);
  ASSERT_FALSE(resets.empty());
  // The decoder reports resets as counts of indices, so they serve as lengths here. The
  // subtraction cannot wrap, as filling the table takes thousands of codes of at least one index
  // each.
  for (std::size_t length = resets.front() - 30; length <= resets.front() + 30; ++length) {
    expect_round_trip({indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(length)}, 2);
  }
}

TEST(LzwTest, LongRunsAndLongNoiseRoundTrip) {
  // A run uses the string just being made, again and again.
  expect_round_trip(std::vector<std::uint8_t>(300'000, 3), 8);
  // Noise hardly compresses, so the table fills and restarts many times over.
  expect_round_trip(noise(200'000, 8), 8);
}

// The time is the decimal number between the hyphen and .png, leading zeros allowed. The bad names
// lack the hyphen, lack the digits, have a letter among them, or end in another extension.
TEST(FrameFileTest, TheTimeComesFromTheName) {
  EXPECT_EQ(frame_file("rec/000012-00003620.png").start_ms, 3620);
  EXPECT_EQ(frame_file("prompt-3630.png").start_ms, 3630);
  for (const char* bad : {"000001.png", "000001-.png", "000001-12a.png", "000001-100.gif"}) {
    EXPECT_THROW(frame_file(bad), AnimationError) << bad;
  }
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& file) {
  const std::string text = testing::file_text(file);
  return {text.begin(), text.end()};
}

// The box covers x 30 to 49 and y 10 to 19, which is the rectangle {30, 10, 50, 20} with exclusive
// ends.
std::vector<Pixel> screen_with_box(Pixel colour) {
  std::vector<Pixel> pixels(console::picture_width * console::picture_height, 0xFFFFFF);
  for (int y = 10; y < 20; ++y) {
    for (int x = 30; x < 50; ++x)
      pixels[static_cast<std::size_t>(y) * console::picture_width + x] = colour;
  }
  return pixels;
}

class AnimationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        testing::fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Empty when the animation was written. frame_files runs inside the try, so its errors are
  // returned too; exceptions of other types pass through and fail the test.
  std::string error_of(const std::vector<std::filesystem::path>& inputs) {
    try {
      write_animation(output(), frame_files(inputs), 1000);
    } catch (const AnimationError& error) {
      return error.what();
    }
    return "";
  }
  std::filesystem::path output() const { return folder_ / "out.gif"; }

  std::filesystem::path folder_;
};

TEST_F(AnimationFileTest, AFolderGivesItsFramesInNameOrder) {
  const auto frames = folder_ / "frames";
  std::filesystem::create_directories(frames);
  // Written in the reverse of name order, so that creation order cannot pass for sorting.
  console::write_png(frames / "000002-00000100.png", screen_with_box(0xAA0000));
  console::write_png(frames / "000001-00000000.png", screen_with_box(0x00AA00));
  write_animation(output(), frame_files({frames}), 1000);

  const DecodedGif gif = decode_gif(file_bytes(output()));
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].canvas, screen_with_box(0x00AA00));
  EXPECT_EQ(gif.frames[1].canvas, screen_with_box(0xAA0000));
  EXPECT_EQ(delays(gif), (std::vector<int>{10, 100}));
  EXPECT_EQ(gif.frames[1].rect, (PixelRect{30, 10, 50, 20}));
  // No .partial file may remain beside the output once it is complete.
  EXPECT_FALSE(std::filesystem::exists(output().string() + ".partial"));
}

TEST_F(AnimationFileTest, AFailureNamesItsCauseAndLeavesTheOutputAsItWas) {
  const auto empty = folder_ / "empty";
  std::filesystem::create_directories(empty);
  const auto not_png = folder_ / "000001-00000000.png";
  // The name is a valid frame name, so the failure has to come from reading the contents. The
  // temporary stream closes the file at the end of the statement.
  std::ofstream(not_png) << "not a picture\n";
  const auto colourful = folder_ / "000002-00000100.png";
  std::vector<Pixel> pixels(console::picture_width * console::picture_height);
  // 300 colours in one picture, more than the 256 allowed.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<Pixel>(i % 300);
  console::write_png(colourful, pixels);
  const auto good = folder_ / "000003-00000000.png";
  console::write_png(good, screen_with_box(0));

  struct Case {
    std::vector<std::filesystem::path> inputs;
    std::string cause;
  };
  const std::vector<Case> cases{
      {{empty}, "no frames in " + empty.string()},
      {{not_png}, "cannot read " + not_png.string()},
      {{good, colourful}, colourful.string() + ": too many colours"},
  };
  std::ofstream(output()) << "the old animation";
  for (const Case& c : cases) {
    const std::string error = error_of(c.inputs);
    // rfind from position 0 matches only at the start, so the message must begin with the cause;
    // an empty error, meaning no failure, does not match either.
    EXPECT_EQ(error.rfind(c.cause, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(testing::file_text(output()), "the old animation");
  }
  EXPECT_FALSE(std::filesystem::exists(output().string() + ".partial"));
}

}  // namespace
}  // namespace kuimaru::animation
