#pragma once

// A window's first picture as a user sees it, read back from the X server.

#include <string>
#include <vector>

#include "bench/figures/probe/report.hpp"
#include "bench/figures/probe/watched.hpp"
#include "bench/figures/probe/x_server.hpp"
#include "console/screen.hpp"

namespace kuimaru::figures {

// What every baseline window shows: 640 x 432 of the blue of palette entry 1.
inline constexpr console::Pixel baseline_colour = 0x0000AA;
console::Image uniform_picture(console::Pixel colour);

// Whether the window's client area shows the picture.
bool shows(const WindowImage& image, const console::Image& picture);

struct Seen {
  double mapped_ms = 0;  // from the spawn to the window mapped
  double shown_ms = 0;   // from the spawn to the end of the first read-back that showed it
  int read_backs = 0;
};

// Waits for the program's window and reads it back until it shows `picture`.
Seen first_seen(XServer& x, Watched& program, const console::Image& picture);

// The rounds' sightings of one program's first picture.
struct Sightings {
  std::vector<double> mapped, shown;
  void add(const Seen& seen) {
    mapped.push_back(seen.mapped_ms);
    shown.push_back(seen.shown_ms);
  }
  // Its two rows of the table: to the window mapped, and to the picture seen (in bold where it
  // is the figure the section is about).
  Spread add_rows(SpreadTable& table, const std::string& program, const std::string& picture,
                  bool in_bold = false) const;
};

}  // namespace kuimaru::figures
