// The README's screens in docs/images are what the program draws: tools/make-screenshots makes
// them again, and every picture, each frame of the animations with its time included, has the
// pixels of the one in the tree, and its bytes too, so that making them again leaves the tree
// clean. On a difference the test keeps its folder, with the picture made and a picture of the
// difference, and names them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "tests/support/gif_decoder.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using console::Image;
using console::Pixel;

const fs::path source_dir = KUIMARU_SOURCE_DIR;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixels that differ in red, the others as a pale copy of the expected picture.
Image difference(const Image& expected, const Image& made) {
  Image out{expected.width, expected.height, expected.pixels};
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    out.pixels[i] = expected.pixels[i] == made.pixels[i]
                        ? ((expected.pixels[i] & 0xFEFEFEu) >> 1) + 0x7F7F7Fu
                        : 0xFF0000u;
  }
  return out;
}

// Empty when `made` has the pixels of `expected`; else what differs, naming the picture made
// and the difference picture that it leaves in `folder` as <name>.actual.png and
// <name>.difference.png.
std::string compared(const Image& expected, const Image& made, const fs::path& folder,
                     const std::string& name) {
  const fs::path actual = folder / (name + ".actual.png");
  if (made.width != expected.width || made.height != expected.height) {
    console::write_png(actual, made);
    return name + " is " + std::to_string(made.width) + " x " + std::to_string(made.height) +
           ", not " + std::to_string(expected.width) + " x " + std::to_string(expected.height) +
           ": " + actual.string();
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < made.pixels.size(); ++i) {
    if (made.pixels[i] != expected.pixels[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return "";
  const fs::path difference_file = folder / (name + ".difference.png");
  console::write_png(actual, made);
  console::write_png(difference_file, difference(expected, made));
  const auto width = static_cast<std::size_t>(made.width);
  return name + ": " + std::to_string(differing) + " pixels differ, the first at (" +
         std::to_string(first % width) + ", " + std::to_string(first / width) +
         "); made: " + actual.string() + ", difference: " + difference_file.string();
}

// Every frame of the animation with its delay, compared as pictures.
std::vector<std::string> animation_compared(const fs::path& expected_file,
                                            const fs::path& made_file, const fs::path& folder) {
  const auto expected = testing::decode_gif(bytes_of(expected_file));
  const auto made = testing::decode_gif(bytes_of(made_file));
  const std::string name = made_file.stem().string();
  if (made.frames.size() != expected.frames.size()) {
    return {name + " has " + std::to_string(made.frames.size()) + " frames, not " +
            std::to_string(expected.frames.size())};
  }
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < made.frames.size(); ++i) {
    const std::string frame = name + "-frame" + std::to_string(i);
    const auto& shown = expected.frames[i];
    const auto& drawn = made.frames[i];
    if (drawn.delay_cs != shown.delay_cs) {
      problems.push_back(frame + " shows for " + std::to_string(drawn.delay_cs) +
                         " hundredths, not " + std::to_string(shown.delay_cs));
    }
    const std::string problem = compared({expected.width, expected.height, shown.canvas},
                                         {made.width, made.height, drawn.canvas}, folder, frame);
    if (!problem.empty()) problems.push_back(problem);
  }
  return problems;
}

TEST(Screenshots, TheReadmesPicturesAreWhatTheProgramDraws) {
  const fs::path folder = testing::fresh_folder("screenshots");
  const fs::path images = source_dir / "docs" / "images", made = folder / "made";
  const fs::path log = folder / "make-screenshots.log";
  const std::string command =
      "'" + (source_dir / "tools" / "make-screenshots").string() + "' --output '" + made.string() +
      "' '" KUIMARU_EXECUTABLE "' '" KUIMARU_MAKE_ANIMATION "' >'" + log.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing::file_text(log);
  ASSERT_EQ(names_in(made), names_in(images)) << "the pictures made, and those in docs/images";

  std::vector<std::string> problems;
  for (const std::string& name : names_in(images)) {
    const fs::path extension = fs::path(name).extension();
    if (extension == ".png") {
      const std::string problem =
          compared(console::read_png(images / name), console::read_png(made / name), folder,
                   fs::path(name).stem().string());
      if (!problem.empty()) problems.push_back(problem);
    } else if (extension == ".gif") {
      for (const auto& problem : animation_compared(images / name, made / name, folder))
        problems.push_back(problem);
    } else {
      problems.push_back(name + " is neither a PNG nor a GIF");
    }
    if (bytes_of(images / name) != bytes_of(made / name))
      problems.push_back(name + " is made in other bytes than docs/images holds: " +
                         "tools/make-screenshots would change the tree");
  }
  for (const auto& problem : problems) ADD_FAILURE() << problem;
  if (problems.empty()) fs::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
