#include "opening/opening_screens.hpp"

#include <optional>

#include "opening/mascot_figure.hpp"

namespace kuimaru::opening {
namespace {

using console::Box;
using console::Clear;
using console::Colours;
using console::CoordinateWindow;
using console::FilledBox;
using console::Line;
using console::Operations;
using console::PaletteEntry;
using console::Pause;
using console::Real;
using console::text_at;

constexpr CoordinateWindow whole_picture{0, 0, 639, 431};

// A colours operation changes only what it names.
constexpr Colours foreground(int colour) {
  return {colour, std::nullopt, std::nullopt};
}
constexpr Colours foreground_and_background(int colour, int background) {
  return {colour, background, std::nullopt};
}
constexpr Colours foreground_and_text_mode(int colour, int text_mode) {
  return {colour, std::nullopt, text_mode};
}

constexpr Real banner_height = 64;
constexpr int banner_shadow_depth = 4;

void start_up_settings(Operations& out) {
  out.push_back(foreground_and_background(0, 15));
  out.push_back(Clear{0});
  out.push_back(console::TextWindow{0, 24});
  out.push_back(whole_picture);
  out.push_back(Clear{4});
}

void welcome_captions(Operations& out) {
  out.push_back(foreground(2));
  text_at(out, 35, 7, "杭丸体験版 ");
  out.push_back(foreground(0));
  text_at(out, 24, 15, "杭丸が登場します拍手でお迎え下さい");
  out.push_back(Pause{200});
  out.push_back(Clear{4});
  out.push_back(foreground_and_background(0, 15));
}

// One frame of the entrance: a cleared white screen and the whole figure, moved 4 pixels up
// and to the left per step of J.
void entrance_frame(Operations& out, int J) {
  out.push_back(Pause{30});
  out.push_back(Clear{0});
  out.push_back(whole_picture);
  out.push_back(foreground_and_background(0, 15));
  out.push_back(Clear{4});
  const int PX = 532 - J;
  const int PY = 282 - J;
  mascot_figure(out, PX, PY);
}

}  // namespace

void TitleBanner::draw(Operations& out) const {
  out.push_back(PaletteEntry{1, 150, 150, 150});
  out.push_back(Box{PPX, PPY, PPX + TX, PPY + banner_height, 1});
  // The shadow: first the four lines under the box, each one pixel further down and right,
  // then the four at its right edge.
  for (int k = 1; k <= banner_shadow_depth; ++k) {
    out.push_back(Line{PPX + k, PPY + banner_height + k, PPX + TX + k, PPY + banner_height + k, 2});
  }
  for (int k = 1; k <= banner_shadow_depth; ++k) {
    out.push_back(Line{PPX + TX + k, PPY + k, PPX + TX + k, PPY + banner_height + k, 2});
  }
  out.push_back(foreground(10));
  text_at(out, 22, 1, "体　験　版");
  out.push_back(foreground(1));
  text_at(out, 16, 3, "測量計算ｿﾌﾄ　  　　Ver2.1");
  // The product name drops into the eight blank columns of the caption before it.
  out.push_back(foreground(3));
  text_at(out, 27, 3, "【杭丸】");
}

void EntranceBadge::draw(Operations& out) const {
  // The shadow lines of J = 0 lie under the box's own edges; only J = 1 and 2 stay visible.
  for (Real J = 0; J <= 2; ++J) {
    out.push_back(Line{524 + J, 414 + J, 611 + J, 414 + J, 1});
    out.push_back(Line{611 + J, 394 + J, 611 + J, 414 + J, 1});
  }
  out.push_back(FilledBox{524, 394, 611, 414, 2});
  out.push_back(foreground_and_text_mode(7, 4));
  text_at(out, 66, 22, " 杭丸登場！");
}

Operations opening_screens() {
  Operations out;
  start_up_settings(out);
  welcome_captions(out);
  for (int J = 1; J <= 16; J += 4) entrance_frame(out, J);
  TitleBanner{}.draw(out);
  EntranceBadge{}.draw(out);
  return out;
}

}  // namespace kuimaru::opening
