// Measures kuimaru from outside, as a user meets it, each figure beside a baseline measured in
// the same run: without a window, on the X server that DISPLAY names, and the Windows edition
// under wine. bench/figures/measure runs it and puts the Markdown tables it prints, and the
// summary rows it writes to --summary FILE, into the performance page.
//
// Every time is CLOCK_MONOTONIC: from just before the launcher spawns a program to when this
// process wakes up for what it waits for (the program's end, a trace line on the pipe from
// kuimaru's `--trace -`, an X event, the window's pixels read back from the server).

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/figures/probe/figures.hpp"

namespace {

using namespace kuimaru::figures;

[[noreturn]] void usage() {
  throw Failure(
      "usage: figures_probe tour-script FILE\n"
      "       figures_probe [--summary FILE] starts ROUNDS KUIMARU FLOOR FOLDER\n"
      "       figures_probe [--summary FILE] shots ROUNDS KUIMARU FOLDER\n"
      "       figures_probe [--summary FILE] first-picture ROUNDS KUIMARU WELCOME.png "
      "SDL_WINDOW XLIB_WINDOW\n"
      "       figures_probe [--summary FILE] idle RUNS SECONDS KUIMARU XLIB_WINDOW FOLDER\n"
      "       figures_probe [--summary FILE] keys CYCLES KUIMARU\n"
      "       figures_probe [--summary FILE] wine-starts ROUNDS KUIMARU.exe RETURN0.exe "
      "WINDOW_LIBRARIES.exe FOLDER\n"
      "       figures_probe [--summary FILE] wine-first-picture ROUNDS KUIMARU.exe WELCOME.png "
      "WIN32_WINDOW.exe FOLDER");
}

int count(const std::string& word) {
  try {
    const int value = std::stoi(word);
    if (value > 0) return value;
  } catch (const std::exception&) {
  }
  usage();
}

void measure(const std::vector<std::string>& w, const Summary& summary) {
  const std::string& what = w.at(0);
  if (what == "tour-script" && w.size() == 2) {
    if (!(std::ofstream(w[1]) << tour_script())) throw Failure("cannot write " + w[1]);
  } else if (what == "starts" && w.size() == 5) {
    starts(count(w[1]), w[2], w[3], w[4], summary);
  } else if (what == "shots" && w.size() == 4) {
    shots(count(w[1]), w[2], w[3], summary);
  } else if (what == "first-picture" && w.size() == 6) {
    first_picture(count(w[1]), w[2], w[3], w[4], w[5], summary);
  } else if (what == "idle" && w.size() == 6) {
    idle(count(w[1]), count(w[2]), w[3], w[4], w[5], summary);
  } else if (what == "keys" && w.size() == 3) {
    keys(count(w[1]), w[2], summary);
  } else if (what == "wine-starts" && w.size() == 6) {
    wine_starts(count(w[1]), w[2], w[3], w[4], w[5], summary);
  } else if (what == "wine-first-picture" && w.size() == 6) {
    wine_first_picture(count(w[1]), w[2], w[3], w[4], w[5], summary);
  } else {
    usage();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  try {
    std::optional<Path> summary_file;
    if (words.size() >= 2 && words[0] == "--summary") {
      summary_file = words[1];
      words.erase(words.begin(), words.begin() + 2);
    }
    if (words.empty()) usage();
    measure(words, Summary(summary_file));
  } catch (const std::exception& error) {
    std::cerr << "figures_probe: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
