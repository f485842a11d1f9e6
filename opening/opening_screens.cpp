#include "opening/opening_screens.hpp"

#include <optional>

#include "console/text_style.hpp"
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
using console::TextPrinter;
using console::TextStyle;
namespace palette = console::palette;

constexpr CoordinateWindow whole_picture{0, 0, 639, 431};

// Black on white: the screen that every entrance frame is cleared to.
constexpr Colours black_on_white{palette::black, palette::white, std::nullopt};

// The captions change only the foreground, the badge's its text mode too.
constexpr TextStyle welcome_title_style{palette::green, std::nullopt};
constexpr TextStyle welcome_style{palette::black, std::nullopt};
constexpr TextStyle edition_style{palette::light_green, std::nullopt};
constexpr TextStyle product_style{palette::paint, std::nullopt};
constexpr TextStyle product_name_style{palette::cyan, std::nullopt};
constexpr TextStyle badge_style{palette::light_grey, 4};

constexpr Real banner_height = 64;
constexpr int banner_shadow_depth = 4;
constexpr int banner_outline_colour = palette::paint;
constexpr int banner_shadow_colour = palette::green;
constexpr int badge_colour = palette::green;
constexpr int badge_shadow_colour = palette::paint;

Operations start_up_settings() {
  return {black_on_white, Clear{0}, console::TextWindow{0, 24}, whole_picture, Clear{4}};
}

Operations welcome_captions() {
  Operations out;
  TextPrinter texts(out);
  texts.text_at(35, 7, "杭丸体験版 ", welcome_title_style);
  texts.text_at(24, 15, "杭丸が登場します拍手でお迎え下さい", welcome_style);
  out.insert(out.end(), {Pause{200}, Clear{4}, black_on_white});
  return out;
}

// One frame of the entrance begins with a cleared white screen; the whole figure follows,
// moved 4 pixels up and to the left per step of J.
Operations entrance_frame() {
  return {Pause{30}, Clear{0}, whole_picture, black_on_white, Clear{4}};
}

}  // namespace

Operations title_banner(Real PPX, Real PPY, Real TX) {
  Operations out{
      banner_grey,
      Box{PPX, PPY, PPX + TX, PPY + banner_height, banner_outline_colour},
  };
  // The shadow: first the four lines under the box, each one pixel further down and right,
  // then the four at its right edge.
  for (int k = 1; k <= banner_shadow_depth; ++k) {
    out.push_back(Line{PPX + k, PPY + banner_height + k, PPX + TX + k, PPY + banner_height + k,
                       banner_shadow_colour});
  }
  for (int k = 1; k <= banner_shadow_depth; ++k) {
    out.push_back(
        Line{PPX + TX + k, PPY + k, PPX + TX + k, PPY + banner_height + k, banner_shadow_colour});
  }
  TextPrinter texts(out);
  texts.text_at(22, 1, "体　験　版", edition_style);
  texts.text_at(16, 3, "測量計算ｿﾌﾄ　  　　Ver2.1", product_style);
  // The product name drops into the eight blank columns of the caption before it.
  texts.text_at(27, 3, "【杭丸】", product_name_style);
  return out;
}

Operations entrance_badge() {
  Operations out;
  // The shadow lines of J = 0 lie under the box's own edges; only J = 1 and 2 stay visible.
  for (Real J = 0; J <= 2; ++J) {
    out.push_back(Line{524 + J, 414 + J, 611 + J, 414 + J, badge_shadow_colour});
    out.push_back(Line{611 + J, 394 + J, 611 + J, 414 + J, badge_shadow_colour});
  }
  out.push_back(FilledBox{524, 394, 611, 414, badge_colour});
  TextPrinter texts(out);
  texts.text_at(66, 22, " 杭丸登場！", badge_style);
  return out;
}

std::vector<OpeningPiece> opening_pieces() {
  std::vector<OpeningPiece> pieces{{"start_up_settings", start_up_settings()},
                                   {"welcome_captions", welcome_captions()}};
  for (int J = 1; J <= 16; J += 4) {
    const int PX = 532 - J;
    const int PY = 282 - J;
    pieces.push_back({"entrance_frame", entrance_frame()});
    pieces.push_back({"mascot_figure", mascot_figure(PX, PY)});
  }
  pieces.push_back({"title_banner", title_banner()});
  pieces.push_back({"entrance_badge", entrance_badge()});
  return pieces;
}

Operations opening_screens() {
  Operations out;
  for (const auto& piece : opening_pieces()) console::append(out, piece.operations);
  return out;
}

}  // namespace kuimaru::opening
