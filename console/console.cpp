/*
 * Carries out operations on the picture, the text and the colour state, and decides when the
 * result reaches the backend. perform hands the operation to a Performer, which checks and applies
 * it, and then shows the screen if a refresh interval has passed. show joins the damaged areas of
 * picture and text, composes that part of the screen again and passes it on. Input runs the other
 * way: the backend fills inputs_, take_inputs turns them into key numbers in presses_, and these
 * stay queued until take_press removes them.
 */
#include "console/console.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "console/blank_screen.hpp"
#include "console/composition.hpp"
#include "console/program_start.hpp"
#include "console/screen.hpp"

namespace kuimaru::console {
namespace {

// During a long run of drawing the window is shown at most once per display refresh.
constexpr double show_interval_ms = 1000.0 / 60.0;

// Both ends are allowed. The callers check before they store, so a refused value never reaches the
// state.
void check_range(int value, int low, int high, const char* what) {
  if (value < low || value > high) {
    throw std::invalid_argument(std::string(what) + " " + std::to_string(value) + " is outside " +
                                std::to_string(low) + " to " + std::to_string(high));
  }
}

}  // namespace

// Carries out one operation on the console's picture, text and state.
struct Console::Performer {
  // This must stay the first member: state and picture are initialised from it, in the order of
  // declaration.
  Console& console;
  ConsoleState& state = console.state_;
  Picture& picture = console.picture_;

  // The coordinate window maps logical coordinates linearly onto the picture's pixels. The
  // whole picture's window maps every coordinate onto itself, exactly (x * 639 / 639 is x in
  // double precision for every single-precision x), and is taken as it is.
  Real map_x(Real x) const {
    if (console.pixel_coordinates_) return x;
    const auto& w = state.coordinate_window;
    // x1 lands on pixel 0 and x2 on the last column. In a window from -100 to 100, x = 0 gives 100
    // * 639 / 200 = 319.5. The divisor cannot be zero, since a window without area is refused.
    return static_cast<Real>((double{x} - w.x1) * (picture_width - 1) / (double{w.x2} - w.x1));
  }
  Real map_y(Real y) const {
    if (console.pixel_coordinates_) return y;
    const auto& w = state.coordinate_window;
    return static_cast<Real>((double{y} - w.y1) * (picture_height - 1) / (double{w.y2} - w.y1));
  }
  Real map_radius(Real r) const {
    if (console.pixel_coordinates_) return r;
    const auto& w = state.coordinate_window;
    // A radius is a length, so x1 is not subtracted, and only the horizontal scale counts,
    // whatever the window's height. In a window from 0 to 1278 a radius of 100 becomes 50.
    return static_cast<Real>(double{r} * (picture_width - 1) / (double{w.x2} - w.x1));
  }

  void operator()(const Colours& o) {
    // A field that is absent keeps its present value.
    if (o.foreground) state.foreground = checked_colour(*o.foreground);
    if (o.background) state.background = checked_colour(*o.background);
    if (o.text_mode) {
      if (*o.text_mode != 0 && *o.text_mode != 4) {
        throw std::invalid_argument("text mode " + std::to_string(*o.text_mode) +
                                    " is neither 0 nor 4");
      }
      state.text_mode = *o.text_mode;
    }
  }
  void operator()(const Clear& o) {
    if (o.mode != 0 && o.mode != 4) {
      throw std::invalid_argument("clear mode " + std::to_string(o.mode) + " is neither 0 nor 4");
    }
    // Mode 4 leaves the text standing; both modes paint the picture in the background colour.
    if (o.mode == 0) console.text_.clear();
    picture.clear(console.colour(state.background));
  }
  void operator()(const TextWindow& o) {
    check_range(o.first_row, 0, text_rows - 1, "text window row");
    // The height may reach down to the last row at most. The check of first_row has to come before
    // it, as it keeps this upper limit at 1 or more.
    check_range(o.rows, 1, text_rows - o.first_row, "text window height");
    state.text_window = o;
  }
  void operator()(const CoordinateWindow& o) {
    // Written as negated comparisons so that a NaN is refused too; with >= it would pass.
    if (!(o.x1 < o.x2) || !(o.y1 < o.y2)) {
      throw std::invalid_argument("coordinate window has no area");
    }
    state.coordinate_window = o;
    // Has to follow every change of the window, since the map functions skip the arithmetic on the
    // strength of this flag.
    console.pixel_coordinates_ =
        o.x1 == 0 && o.y1 == 0 && o.x2 == picture_width - 1 && o.y2 == picture_height - 1;
  }
  void operator()(const Locate& o) {
    check_range(o.column, 0, text_columns - 1, "text column");
    check_range(o.row, 0, text_rows - 1, "text row");
    state.cursor_column = o.column;
    state.cursor_row = o.row;
  }
  void operator()(const Print& o) {
    // The column that print returns may lie past the end of the row; it is held to the last
    // column, so the cursor stays within the range that Locate allows. The row does not change.
    state.cursor_column =
        std::min(console.text_.print(state.cursor_column, state.cursor_row, o.text,
                                     console.colour(state.foreground), state.text_mode),
                 text_columns - 1);
  }
  void operator()(const Line& o) {
    // The colour number is looked up in the palette at the moment of drawing, here and in the
    // other shapes, so a later palette change does not recolour what is already there.
    picture.line(map_x(o.x1), map_y(o.y1), map_x(o.x2), map_y(o.y2), console.colour(o.colour));
  }
  void operator()(const Box& o) {
    picture.box(map_x(o.x1), map_y(o.y1), map_x(o.x2), map_y(o.y2), console.colour(o.colour));
  }
  void operator()(const FilledBox& o) {
    picture.filled_box(map_x(o.x1), map_y(o.y1), map_x(o.x2), map_y(o.y2),
                       console.colour(o.colour));
  }
  void operator()(const Ellipse& o) {
    picture.ellipse(map_x(o.x), map_y(o.y), map_radius(o.r), o.aspect, console.colour(o.colour));
  }
  void operator()(const Disc& o) {
    picture.disc(map_x(o.x), map_y(o.y), map_radius(o.r), 1, console.colour(o.colour));
  }
  void operator()(const Fill& o) {
    picture.fill(map_x(o.x), map_y(o.y), console.colour(o.colour), console.colour(0));
  }
  void operator()(const PaletteEntry& o) {
    // All four values are checked before the entry changes. The narrowing to eight bits would
    // otherwise turn 256 into 0.
    checked_colour(o.index);
    check_range(o.red, 0, 255, "red");
    check_range(o.green, 0, 255, "green");
    check_range(o.blue, 0, 255, "blue");
    state.palette[o.index] =
        Rgb{static_cast<std::uint8_t>(o.red), static_cast<std::uint8_t>(o.green),
            static_cast<std::uint8_t>(o.blue)};
  }
  void operator()(const Pause& o) { console.pause(o.units); }
  void operator()(const StartProgram&) {
    throw std::invalid_argument("a program is started by Console::start, which says how it went");
  }
  void operator()(const Halt&) {
    // The last screen is handed over before the backend learns of the halt.
    state.halted = true;
    console.show();
    console.backend_->halted();
  }

  // Static, so that Console::colour can use the same check without a Performer.
  static int checked_colour(int index) {
    check_range(index, 0, palette_size - 1, "colour");
    return index;
  }
};

// The backend is asked through the member, as the parameter is empty once moved from. This relies
// on backend_ being declared before screen_, and on a backend that is not null.
Console::Console(std::unique_ptr<Backend> backend, ConsoleOptions options)
    : backend_(std::move(backend)),
      options_(std::move(options)),
      screen_(backend_->needs_screen() ? blank_screen() : std::vector<Pixel>{}) {}

Console::Console() : Console(make_headless_backend()) {}

Console::~Console() = default;

// If the operation throws, the exception passes straight through and nothing is shown here.
void Console::perform(const Operation& operation) {
  std::visit(Performer{*this}, operation);
  // Only graphics drawn while caps stand can take one away.
  if (key_caps_.any_drawn()) note_drawing();
  show_if_due();
}

// Taking the damage removes it from the picture, so it is kept in drawn_ for the next show;
// otherwise that area would not be composed again.
void Console::note_drawing() {
  const PixelRect drawn = picture_.take_damage();
  if (drawn.empty()) return;
  drawn_.include(drawn);
  key_caps_.drawn_over(drawn);
}

StartOutcome Console::start(const StartProgram& program) {
  // Runs before the outcome is known, so the hook is also called for a start that then fails. The
  // window closes only on success.
  if (after_show_and_before_start_) after_show_and_before_start_();
  auto outcome = options_.program_file
                     ? start_program_file(*options_.program_file, program.name)
                     : start_program(program.name, options_.own_directory, options_.path_variable);
  if (outcome.started) close();
  return outcome;
}

Rgb Console::colour(int index) const {
  return state_.palette.at(static_cast<std::size_t>(Performer::checked_colour(index)));
}

void Console::pause(int units) {
  show();
  // Counted from the end of the show: 50 units of the default 10 ms end 500 ms from here.
  const double deadline = now_ms() + units * options_.pause_unit_ms;
  // Even a pause of no length waits once: the window then waits for the next refresh of the
  // display, so that a run of such pauses does not spin.
  for (bool waited = false; !closed(); waited = true) {
    // Looked at before the first wait, so a press queued earlier can end the pause as well. The
    // press is not removed; take_press still delivers it.
    if (wakes_ && std::any_of(presses_.begin(), presses_.end(), wakes_)) break;
    if (waited && now_ms() >= deadline) break;
    backend_->wait(deadline, inputs_);
    take_inputs();
  }
  // Nothing was drawn while paused: what shows is still the whole picture.
  last_show_ms_ = now_ms();
}

void Console::take_inputs() {
  // Handled in order of arrival. A point that hits no key cap is dropped.
  for (; !inputs_.empty(); inputs_.pop_front()) {
    if (const auto* press = std::get_if<FunctionKey>(&inputs_.front())) {
      presses_.push_back(press->key);
    } else if (const auto key = key_caps_.key_at(std::get<ScreenPoint>(inputs_.front()))) {
      presses_.push_back(*key);
    }
  }
}

std::optional<int> Console::take_press() {
  backend_->poll(inputs_);
  if (!inputs_.empty()) take_inputs();
  if (presses_.empty()) return std::nullopt;
  int key = presses_.front();
  presses_.pop_front();
  return key;
}

void Console::press(int key) {
  check_range(key, 1, 5, "function key");
  presses_.push_back(key);
}

// The press that ends the wait stays queued for take_press. A closed window also ends it, and the
// result is then true only if a press is pending.
bool Console::wait_for_press() {
  show();
  backend_->poll(inputs_);
  take_inputs();
  while (presses_.empty() && !closed()) {
    if (!backend_->can_wait_for_input()) return false;
    backend_->wait(std::nullopt, inputs_);
    take_inputs();
  }
  return !presses_.empty();
}

void Console::key_caps_drawn(std::vector<KeyCapArea> caps) {
  // The caps' own drawing is looked at first: it is not drawn over them.
  note_drawing();
  key_caps_.drawn(std::move(caps));
}

// An empty function means that no press ends a pause early.
void Console::set_wake_check(std::function<bool(int)> wakes) {
  wakes_ = std::move(wakes);
}

void Console::set_after_show_and_before_start(std::function<void()> hook) {
  after_show_and_before_start_ = std::move(hook);
}

void Console::show() {
  // Empties drawn_ as it is read, so the next show starts from nothing and adds only later
  // drawing.
  PixelRect damage = std::exchange(drawn_, {});
  damage.include(picture_.take_damage());
  damage.include(text_.take_damage());
  key_caps_.shown();
  if (!screen_.empty()) compose(picture_, text_, damage, screen_.data());
  // For a backend that needs no screen the buffer is empty, so there are no pixels behind this
  // pointer.
  backend_->show(screen_.data(), damage);
  last_show_ms_ = now_ms();
  // In the window every wait follows a show. Headless nothing waits for real, and the hook
  // is left for the end.
  if (after_show_and_before_start_ && backend_->can_wait_for_input())
    after_show_and_before_start_();
}

void Console::show_if_due() {
  // Operations within about 16.7 ms of the last show stay unshown until a later operation, pause
  // or wait brings them out.
  if (now_ms() - last_show_ms_ >= show_interval_ms) show();
}

void Console::close() {
  backend_->close();
}

bool Console::closed() const {
  return backend_->closed();
}

// Pauses and the show interval both use the backend's clock, the one its wait measures the
// deadline by.
double Console::now_ms() const {
  return backend_->now_ms();
}

Rgb Console::screen_pixel(int x, int y) const {
  // The qualified name reaches the free function; without it the member would be found.
  return console::screen_pixel(picture_, text_, x, y);
}

void Console::shot(const std::filesystem::path& file) const {
  // Composed afresh from picture and text, so it includes drawing not yet shown and works without
  // a screen buffer.
  write_png(file, composite(picture_, text_));
}

}  // namespace kuimaru::console
