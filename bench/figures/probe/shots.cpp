// What a shot and a recorded frame add to the headless tour, and the size of their PNGs beside
// what stb's own encoder, kuimaru's before, makes of the same pixels.

#include <filesystem>
#include <fstream>
#include <iostream>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "bench/figures/probe/figures.hpp"
#include "bench/figures/probe/programs.hpp"
#include "console/screen.hpp"

namespace kuimaru::figures {
namespace {

constexpr double cost_goal = 1.0;  // a shot, or a frame, adds at most the whole tour
constexpr double size_goal = 1.0;  // no larger than stb's

// stb passes the total's address back as the context with each piece it writes. Only the sizes are
// summed and the data is dropped, so no encoded PNG is kept.
void count_bytes(void* total, void*, int size) {
  *static_cast<std::size_t*>(total) += static_cast<std::size_t>(size);
}

// The size of stb's PNG of the same pixels, RGB at its default compression.
std::size_t stb_size(const console::Image& image) {
  std::vector<unsigned char> samples;
  // Three bytes a pixel with no padding between rows, which is why the encoder is given 3
  // components and a stride of width * 3.
  for (const console::Pixel pixel : image.pixels) {
    const console::Rgb colour = console::unpack(pixel);
    samples.insert(samples.end(), {colour.red, colour.green, colour.blue});
  }
  std::size_t total = 0;
  // stb reports failure with 0. The total is used only after a nonzero result, since a failed
  // encoding could leave it short.
  if (!stbi_write_png_to_func(count_bytes, &total, image.width, image.height, 3, samples.data(),
                              image.width * 3))
    throw Failure("stb's encoder failed");
  return total;
}

struct Sizes {
  std::size_t files = 0, kuimaru = 0, stb = 0;
};

// Each PNG is decoded again from disk, so that stb encodes the very pixels the file holds. The two
// byte totals therefore cover the same pictures, and an empty list gives all zeros.
Sizes sizes_of(const std::vector<Path>& pngs) {
  Sizes sizes;
  for (const Path& png : pngs) {
    ++sizes.files;
    sizes.kuimaru += std::filesystem::file_size(png);
    sizes.stb += stb_size(console::read_png(png));
  }
  return sizes;
}

// The entries come in no particular order, which does not matter to sums. Every entry is taken for
// a PNG, so the folder must hold nothing else.
std::vector<Path> pngs_in(const Path& folder) {
  std::vector<Path> pngs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    pngs.push_back(entry.path());
  return pngs;
}

// Round by round, what the runs of `with` took beyond the runs of `without` beside them.
std::vector<double> added(const Runs& with, const Runs& without, double per) {
  // The runs are paired by index, so `without` needs at least as many as `with`. A round of 130 ms
  // beside one of 100 ms, with `per` at 60 frames, gives 0.5 ms a frame. Noise can make a
  // difference negative, and it is kept as it is.
  std::vector<double> more;
  for (std::size_t i = 0; i < with.wall_ms.size(); ++i)
    more.push_back((with.wall_ms[i] - without.wall_ms[i]) / per);
  return more;
}

// The ratio is kuimaru's bytes over stb's: 90 kB beside 100 kB gives 0.9, within the goal of 1.0.
void add_size(const Summary& summary, const std::string& what, const Sizes& sizes) {
  summary.add({what, bytes(double(sizes.kuimaru)), "stb's encoder: " + bytes(double(sizes.stb)),
               double(sizes.kuimaru) / double(sizes.stb), size_goal});
}

}  // namespace

void shots(int rounds, const Path& kuimaru, const Path& folder, const Summary& summary) {
  const Path script = folder / "tour.script", shot_script = folder / "tour-shot.script";
  const Path shot = folder / "shot.png", frames = folder / "frames";
  // Each stream is a temporary, closed at the end of its statement, so both scripts are complete
  // on disk before a program is started on them.
  std::ofstream(script) << tour_script();
  std::ofstream(shot_script) << tour_script() << "shot " << shot.string() << "\n";
  const std::vector<std::string> tour{kuimaru.string(), "--headless",   "--pause-unit-ms", "0",
                                      "--script",       script.string()};
  std::vector<std::string> with_shot = tour, recorded = tour;
  // The script's path must still be the last argument here, because it is replaced by position.
  // The recorded tour keeps the plain script and only gains options after it.
  with_shot.back() = shot_script.string();
  recorded.insert(recorded.end(), {"--record", frames.string()});
  std::map<std::string, Runs> runs = run_in_turn(
      rounds, {{"tour", tour}, {"shot", with_shot, shot}, {"recorded", recorded, frames}},
      folder / "shots.log");

  // The PNGs are measured after the runs that write them. The frame count found here also divides
  // the recording's cost below.
  const Sizes shot_size = sizes_of({shot});
  const Sizes frame_sizes = sizes_of(pngs_in(frames));
  SpreadTable table("rounds, each program once in turn");
  const Spread tour_time = table.add("headless tour to its end", runs["tour"].wall_ms, ms);
  table.add("the tour with a shot at its end", runs["shot"].wall_ms, ms);
  table.add("the tour recording every frame, " + std::to_string(frame_sizes.files) + " frames",
            runs["recorded"].wall_ms, ms);
  // The cost is taken within each round and then spread, rather than as the difference of two
  // medians, so a slow spell that covers both runs of a round largely cancels out.
  const Spread shot_cost =
      table.add("**what the shot adds**", added(runs["shot"], runs["tour"], 1), ms);
  const Spread frame_cost =
      table.add("**what each recorded frame adds**",
                added(runs["recorded"], runs["tour"], double(frame_sizes.files)), ms);
  table.print();
  std::cout << "The shot (the closing screen): " << shot_size.kuimaru << " bytes; stb's encoder "
            << shot_size.stb << " bytes. The " << frame_sizes.files
            << " frames: " << frame_sizes.kuimaru << " bytes together; stb's encoder "
            << frame_sizes.stb << " bytes.\n\n";

  // The baseline is the time of the whole tour, so a ratio of 0.2 means that the shot adds a fifth
  // of a tour.
  summary.add_ratio("a shot: what it adds to the tour", shot_cost, tour_time, "the whole tour", ms,
                    cost_goal);
  summary.add_ratio("a recorded frame: what each adds to the tour", frame_cost, tour_time,
                    "the whole tour", ms, cost_goal);
  add_size(summary, "PNG size: the shot", shot_size);
  add_size(summary,
           "PNG size: the tour's " + std::to_string(frame_sizes.files) + " frames together",
           frame_sizes);
}

}  // namespace kuimaru::figures
