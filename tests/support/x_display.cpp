/*
 * Starts an X server for the tests and acts on its windows from outside the program under test.
 * XServer runs Xvfb, and openbox when asked, points DISPLAY at the new server and puts the old
 * value back when it goes; the functions reach the server through DISPLAY, so one must be up
 * before they are called. Some use Xlib over a connection opened for that call, others run xdotool
 * or xwd. Windows are passed as decimal ids in strings, and the functions that act on one return
 * what went wrong, or an empty string. The Xlib error handler and `x_error` are shared by the
 * whole process, so these calls must not overlap in several threads.
 */
#include "tests/support/x_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <thread>

// Xlib last: its macros (None, Status, Window...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kuimaru::testing {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(20);

// Reads four bytes, highest first: 0, 0, 1, 2 give 258. The cast keeps bytes from 0x80 on from
// being extended with their sign. The caller must have checked that `at + 3` lies within `bytes`.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Padded to six digits: 0xFF becomes #0000ff.
std::string hex_colour(console::Pixel pixel) {
  std::ostringstream out;
  out << '#' << std::hex << std::setw(6) << std::setfill('0') << pixel;
  return out.str();
}

// Reads the line Xvfb writes on the descriptor given by -displayfd once it accepts clients.
std::string display_named_on(int descriptor) {
  std::string display;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{descriptor, POLLIN, 0};
    // A timeout and an interrupted call both lead to another try until the deadline.
    if (::poll(&ready, 1, static_cast<int>(poll_interval.count())) <= 0) continue;
    char c = 0;
    // Reading nothing means that the writing end is closed: a server that ended early gives an
    // empty name at once.
    if (::read(descriptor, &c, 1) != 1 || c == '\n') break;
    display += c;
  }
  return display;
}

// Xlib's default answer to an error is to end the program; here it is only noted.
int x_error = 0;
// Keeps the code of the latest error only. A caller sets `x_error` to 0 first and reads it after a
// call that waits for the server's answer, since errors of queued requests arrive late.
int note_x_error(Display*, XErrorEvent* event) {
  x_error = event->error_code;
  return 0;
}

// The 32-bit items of `property` on `window`, as Xlib hands them over (each in a long).
std::vector<unsigned long> cardinals(Display* display, ::Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  const Atom name = XInternAtom(display, property, False);
  // The length is counted in 32-bit units, so this asks for the whole property. A missing property
  // is still a Success, with format 0 and no data, and ends as an empty list.
  if (XGetWindowProperty(display, window, name, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib stores 32-bit items in longs, which take eight bytes on 64-bit Linux; reading them as
    // 32-bit integers would give wrong values.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    items.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return items;
}

// The 32-bit items of `property` on `window` ("root": the root window).
std::vector<unsigned long> window_cardinals(const std::string& window, const char* property) {
  // A display that cannot be opened and a property that is not there both give an empty list.
  // Apart from "root", `window` must be a number, or std::stoul throws.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  const ::Window id = window == "root" ? DefaultRootWindow(display) : std::stoul(window);
  XErrorHandler previous = XSetErrorHandler(note_x_error);
  auto items = cardinals(display, id, property);
  // Brings in errors still on their way while note_x_error is in place; after the next line they
  // would meet the previous handler.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return items;
}

}  // namespace

std::optional<FrameExtents> frame_extents(const std::string& window) {
  const auto items = window_cardinals(window, "_NET_FRAME_EXTENTS");
  // A window without the property gives no items, hence nothing instead of four zeros. The
  // standard order is left, right, top, bottom.
  if (items.size() != 4) return std::nullopt;
  return FrameExtents{int(items[0]), int(items[1]), int(items[2]), int(items[3])};
}

namespace {

// The UTF-8 text of `property` on `window`; empty when it has none.
std::string utf8_property(Display* display, ::Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // Asks for UTF8_STRING only: a property of another type hands over no bytes and counts as empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, LONG_MAX / 4,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return text;
}

}  // namespace

// Looks only at direct children of the root. A window that a window manager has put into a frame
// is a child of that frame and is not found here.
std::vector<TopWindow> windows_captioned(const std::string& caption) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  XErrorHandler previous = XSetErrorHandler(note_x_error);
  const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  const auto holds = [](const std::vector<unsigned long>& atoms, Atom atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
  };
  std::vector<TopWindow> found;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      // A window can vanish after the list was made. Clearing the code for each child drops just
      // that one; an old error left standing would drop those after it as well.
      x_error = 0;
      // IsViewable leaves out unmapped windows, so that a window counts only once it can be seen.
      if (XGetWindowAttributes(display, children[i], &attributes) && x_error == 0 &&
          attributes.map_state == IsViewable &&
          utf8_property(display, children[i], "_NET_WM_NAME") == caption) {
        found.push_back({std::to_string(children[i]),
                         holds(cardinals(display, children[i], "_NET_WM_WINDOW_TYPE"), dialog),
                         holds(cardinals(display, children[i], "_NET_WM_STATE"), above)});
      }
    }
    if (children) XFree(children);
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

std::vector<std::string> windows_captioned(const std::string& caption,
                                           bool (*picked)(const TopWindow&)) {
  std::vector<std::string> ids;
  for (const auto& window : windows_captioned(caption))
    if (picked(window)) ids.push_back(window.id);
  return ids;
}

std::string the_window_captioned(const std::string& caption, bool (*picked)(const TopWindow&)) {
  std::vector<std::string> shown;
  // The result needs no check: after a timeout `shown` is empty and the expectation below fails.
  // Two matching windows fail the test too and give an empty id.
  wait_until([&] {
    shown = windows_captioned(caption, picked);
    return !shown.empty();
  });
  EXPECT_EQ(shown.size(), 1U) << "windows captioned " << caption;
  return shown.size() == 1 ? shown.front() : std::string();
}

std::optional<Geometry> root_geometry(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  XErrorHandler previous = XSetErrorHandler(note_x_error);
  x_error = 0;
  std::optional<Geometry> geometry;
  XWindowAttributes attributes{};
  ::Window child = 0;
  int x = 0, y = 0;
  const ::Window id = std::stoul(window);
  // The position in the attributes is relative to the parent, which may be a frame, so the
  // window's corner (0, 0) is translated to the root instead.
  if (XGetWindowAttributes(display, id, &attributes) &&
      XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child) &&
      x_error == 0)
    geometry = Geometry{x, y, attributes.width, attributes.height};
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return geometry;
}

bool root_has_work_area() {
  // The property has four numbers for each desktop, so four are enough to know that the window
  // manager has set it.
  return window_cardinals("root", "_NET_WORKAREA").size() >= 4;
}

// _NET_WM_ICON holds images one after another: width, height, then their pixels.
std::vector<IconImage> window_icons(const std::string& window) {
  const auto items = window_cardinals(window, "_NET_WM_ICON");
  std::vector<IconImage> icons;
  for (std::size_t at = 0; at + 2 <= items.size();) {
    IconImage icon{int(items[at]), int(items[at + 1]), {}};
    // A 16 x 16 image takes 2 + 256 items, so the next one starts at 258.
    const std::size_t count = std::size_t(icon.width) * std::size_t(icon.height);
    at += 2;
    // An image that claims more pixels than are left ends the reading; those before it are kept.
    // `at` is no larger than the size here, so the subtraction cannot wrap.
    if (count > items.size() - at) break;
    for (std::size_t i = 0; i < count; ++i)
      icon.pixels.push_back(static_cast<std::uint32_t>(items[at + i]));
    at += count;
    icons.push_back(std::move(icon));
  }
  return icons;
}

bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // `done` is asked before the clock, so it is tried at least once, and false is returned only
  // after a try that failed.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
  return true;
}

// An X window dump: a header of big-endian words (its size first), the colour map, then rows
// of pixels in the byte order the header names. Only the 32-bit true-colour layout of a
// 24-bit screen is expected here.
std::optional<Capture> parse_window_dump(const std::string& dump, std::string& failure) {
  constexpr int header_words = 25;
  if (dump.size() < header_words * 4) {
    failure = "the dump is too short";
    return std::nullopt;
  }
  const auto field = [&](int index) {
    return big_endian(dump, static_cast<std::size_t>(index) * 4);
  };
  const std::uint32_t header_size = field(0), width = field(4), height = field(5);
  const std::uint32_t byte_order = field(7), bits_per_pixel = field(11), bytes_per_line = field(12);
  const std::uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
  // Format 2 is ZPixmap, whole pixels one after another. The masks place red, green and blue as
  // 0xRRGGBB, so a pixel needs no shifting further on.
  if (field(2) != 2 || bits_per_pixel != 32 || red != 0xFF0000 || green != 0xFF00 || blue != 0xFF) {
    failure = "not a 32-bit true-colour dump";
    return std::nullopt;
  }
  // The header's size includes the window's name, which follows the 25 words. With 107 bytes of
  // header and 256 colours of 12 bytes the pixels start at 3179.
  const std::size_t data = header_size + std::size_t{colours} * 12;
  if (dump.size() < data + std::size_t{bytes_per_line} * height) {
    failure = "the dump is cut short";
    return std::nullopt;
  }
  Capture capture{static_cast<int>(width), static_cast<int>(height), {}};
  capture.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by `bytes_per_line`, not by the width, since a row may be padded at its
      // end.
      const std::size_t at = data + std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
      std::uint32_t value = big_endian(dump, at);
      // Byte order 0 puts the lowest byte first: 0x123456 is stored as 56 34 12 00, read above as
      // 0x56341200 and turned round here. The mask then drops the byte that holds no colour.
      if (byte_order == 0) value = __builtin_bswap32(value);
      capture.pixels.push_back(value & 0xFFFFFF);
    }
  }
  return capture;
}

// On failure the test is marked failed and an empty capture is returned, which `difference` then
// reports as a wrong size.
Capture capture_window(const std::string& window) {
  const Ran dump = run({"xwd", "-silent", "-id", window});
  EXPECT_EQ(dump.status, 0) << "xwd (Debian's package x11-apps) failed: " << dump.output;
  std::string failure;
  auto capture = parse_window_dump(dump.output, failure);
  EXPECT_TRUE(capture) << failure;
  return capture ? *capture : Capture{};
}

std::string difference(const Capture& actual, const Capture& expected,
                       const std::vector<Point>& ignored) {
  // Compared first because the loop below uses one index for both pictures, which fits only when
  // their sizes agree.
  if (actual.width != expected.width || actual.height != expected.height) {
    return "the window is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
           " instead of " + std::to_string(expected.width) + " x " +
           std::to_string(expected.height);
  }
  // One flag per pixel, row after row: at width 640 the point (3, 2) is index 1283. Ignored points
  // outside the picture are passed over.
  std::vector<bool> skipped(actual.pixels.size());
  for (const Point& point : ignored) {
    if (point.x >= 0 && point.y >= 0 && point.x < actual.width && point.y < actual.height)
      skipped[std::size_t(point.y) * actual.width + point.x] = true;
  }
  constexpr std::size_t shown = 5;
  std::size_t differing = 0;
  std::ostringstream firsts;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (skipped[i] || actual.pixels[i] == expected.pixels[i]) continue;
    // Counts every differing pixel but describes the first five. The count has already grown when
    // the separator is chosen, so 1 marks the first entry.
    if (differing++ < shown) {
      firsts << (differing == 1 ? "" : ", ") << "(" << i % actual.width << ", " << i / actual.width
             << ") " << hex_colour(actual.pixels[i]) << " instead of "
             << hex_colour(expected.pixels[i]);
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, the first at " + firsts.str();
}

// A search by the caption itself cannot be made: xdotool's patterns do not match characters
// beyond ASCII. The windows of the process are searched and their names compared instead.
std::string window_of(pid_t pid, const std::string& caption) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  do {
    // No window yet is no failure: the output is then empty and the search is made again after a
    // pause.
    const Ran found = run({"xdotool", "search", "--pid", std::to_string(pid)});
    std::istringstream ids(found.output);
    for (std::string id; ids >> id;) {
      // xdotool ends the name with a newline, so the caption has to match the whole name, not a
      // part of it.
      if (run({"xdotool", "getwindowname", id}).output == caption + "\n") return id;
    }
    std::this_thread::sleep_for(poll_interval);
  } while (std::chrono::steady_clock::now() < deadline);
  ADD_FAILURE() << "process " << pid << " shows no window with the caption " << caption;
  return {};
}

std::string focus(const std::string& window) {
  // `--sync` waits until the window has the focus; keys sent earlier could go to another window.
  if (run({"xdotool", "windowfocus", "--sync", window}).status != 0)
    return "xdotool cannot focus the window " + window;
  if (run({"xdotool", "mousemove", "--window", window, "10", "10"}).status != 0)
    return "xdotool cannot move the pointer into the window " + window;
  return {};
}

// The key command names no window, so the keys go to whichever has the focus: focusing must come
// first. It also leaves the pointer at (10, 10) of the window.
std::string press_keys(const std::string& window, const std::vector<std::string>& keys) {
  if (auto failure = focus(window); !failure.empty()) return failure;
  std::vector<std::string> command{"xdotool", "key"};
  command.insert(command.end(), keys.begin(), keys.end());
  if (run(command).status != 0) return "xdotool cannot press the keys";
  return {};
}

std::string click(const std::string& window, int x, int y) {
  // Moving and clicking are one command, and `--sync` holds the click back until the pointer has
  // arrived. The focus is not set here, unlike in press_keys.
  if (run({"xdotool", "mousemove", "--window", window, "--sync", std::to_string(x),
           std::to_string(y), "click", "1"})
          .status != 0)
    return "xdotool cannot click the window " + window + " at " + std::to_string(x) + ", " +
           std::to_string(y);
  return {};
}

namespace {

// Sends the message `type` about `window` to `to`, with `words` as its data, and waits for the
// server to have taken it; what went wrong, or empty.
std::string send_client_message(Display* display, ::Window to, ::Window window, Atom type,
                                std::initializer_list<long> words, long mask) {
  // Zeroed, so that data words not given are 0; there is room for five. The caller must have
  // installed note_x_error and cleared `x_error`.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  std::copy(words.begin(), words.end(), event.xclient.data.l);
  XSendEvent(display, to, False, mask, &event);
  // XSendEvent only queues the message. The round trip makes the server handle it and brings back
  // an error, if there is one, before `x_error` is read.
  XSync(display, False);
  return x_error == 0 ? "" : "the X server refused the message: error " + std::to_string(x_error);
}

}  // namespace

// Only asks the program to close its window, as a window manager's close button does. An empty
// result means that the message was sent, not that the window is gone.
std::string close_window(const std::string& window) {
  if (window.empty()) return "there is no window to close";
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "Xlib cannot open the display";
  const auto previous = XSetErrorHandler(note_x_error);
  x_error = 0;
  const ::Window id = std::stoul(window);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // A window manager sends the message only to a window that takes part in the protocol.
  Atom* taken = nullptr;
  int count = 0;
  bool takes_part = false;
  if (XGetWMProtocols(display, id, &taken, &count)) {
    for (int i = 0; i < count; ++i) takes_part = takes_part || taken[i] == delete_window;
    XFree(taken);
  }
  std::string failure;
  if (takes_part) {
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    failure = send_client_message(display, id, id, protocols,
                                  {static_cast<long>(delete_window), CurrentTime}, NoEventMask);
  } else {
    failure = "the window " + window + " does not take WM_DELETE_WINDOW among its WM_PROTOCOLS";
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return failure;
}

// Unlike close_window, this destroys the window without asking the program.
std::string destroy_window(const std::string& window) {
  if (run({"xdotool", "windowclose", window}).status != 0)
    return "xdotool cannot destroy the window " + window;
  return "";
}

// Moves the window into a parent made here and destroys that parent; the server destroys the
// children with it. The program thus loses its window without a request of its own or a closing
// message.
std::string destroy_through_parent(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "Xlib cannot open the display";
  const auto previous = XSetErrorHandler(note_x_error);
  x_error = 0;
  const ::Window root = DefaultRootWindow(display);
  const ::Window parent = XCreateSimpleWindow(display, root, 0, 0, 700, 500, 0, 0, 0);
  XMapWindow(display, parent);
  XReparentWindow(display, std::stoul(window), parent, 0, 0);
  XSync(display, False);
  XDestroyWindow(display, parent);
  XSync(display, False);
  // Read after the second XSync, so that it covers the creation, the reparenting and the
  // destruction.
  const int error = x_error;
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return error == 0 ? "" : "the X server refused the reparenting: error " + std::to_string(error);
}

std::string frame_of(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  std::string frame;
  // A parent other than the root is taken as the frame; a window directly under the root gives an
  // empty string.
  if (XQueryTree(display, std::stoul(window), &root, &parent, &children, &count) && parent != root)
    frame = std::to_string(parent);
  if (children) XFree(children);
  XCloseDisplay(display);
  return frame;
}

// The server cuts the connection of the client that owns the window, so its other windows on that
// connection go too. An empty result says only that the request was sent.
std::string kill_client(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "Xlib cannot open the display";
  XKillClient(display, std::stoul(window));
  XSync(display, False);
  XCloseDisplay(display);
  return {};
}

std::string maximize_window(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "Xlib cannot open the display";
  const auto previous = XSetErrorHandler(note_x_error);
  x_error = 0;
  constexpr long add = 1;
  constexpr long from_an_application = 1;
  // Sent to the root with the substructure masks because window managers listen there. Both
  // directions go in one message. Without a window manager nobody acts on it, and the result is
  // still empty.
  std::string failure = send_client_message(
      display, DefaultRootWindow(display), std::stoul(window),
      XInternAtom(display, "_NET_WM_STATE", False),
      {add, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
       static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
       from_an_application},
      SubstructureRedirectMask | SubstructureNotifyMask);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return failure;
}

// Does not wait for the new size, so a caller that needs it has to ask window_size until it shows.
std::string resize_window(const std::string& window, int width, int height) {
  if (run({"xdotool", "windowsize", window, std::to_string(width), std::to_string(height)})
          .status != 0)
    return "xdotool cannot resize the window " + window;
  return "";
}

std::optional<std::pair<int, int>> window_size(const std::string& window) {
  const Ran geometry = run({"xdotool", "getwindowgeometry", "--shell", window});
  // -1 marks a value not yet seen; if either line is missing, nothing is returned. "WIDTH=640"
  // gives 640 from its seventh character on.
  int width = -1, height = -1;
  std::istringstream lines(geometry.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("WIDTH=")) width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) height = std::stoi(line.substr(7));
  }
  if (geometry.status != 0 || width < 0 || height < 0) return std::nullopt;
  return std::pair{width, height};
}

// Gives the encoding's name and the text, such as "STRING: abc", so that a test can check both.
std::string legacy_window_name(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "Xlib cannot open the display";
  XTextProperty name{};
  std::string decoded = "no WM_NAME";
  if (XGetWMName(display, std::stoul(window), &name) && name.value) {
    char* encoding = XGetAtomName(display, name.encoding);
    decoded = std::string(encoding ? encoding : "?") + ": ";
    XFree(encoding);
    char** texts = nullptr;
    int count = 0;
    // Negative results are errors; a positive one counts characters that could not be converted
    // and still gives a text. More or fewer than one text is reported as not decodable.
    if (Xutf8TextPropertyToTextList(display, &name, &texts, &count) >= Success && count == 1)
      decoded += texts[0];
    else
      decoded += "(cannot be decoded)";
    if (texts) XFreeStringList(texts);
    XFree(name.value);
  }
  XCloseDisplay(display);
  return decoded;
}

// Keeps the Xlib types in this source. A null `display` means that it could not be opened, and the
// methods then do nothing.
struct OtherWindow::Connection {
  Display* display = nullptr;
  ::Window window = 0;
};

// The connection stays open as long as the object lives, because the server destroys a client's
// windows when its connection closes.
OtherWindow::OtherWindow(int x, int y, int width, int height)
    : connection_(std::make_unique<Connection>()) {
  Display* display = connection_->display = XOpenDisplay(nullptr);
  if (!display) return;
  connection_->window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(display, connection_->window);
  XSync(display, False);
}

OtherWindow::~OtherWindow() {
  if (!connection_->display) return;
  XDestroyWindow(connection_->display, connection_->window);
  XCloseDisplay(connection_->display);
}

bool OtherWindow::focused() const {
  if (!connection_->display) return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(connection_->display, &focus, &revert);
  // True only when this very window has the focus; the special values for no focus and for
  // following the pointer are not equal to its id.
  return focus == connection_->window;
}

XServer::XServer(int width, int height, WindowManager manager) {
  const char* display = std::getenv("DISPLAY");
  // Saved before the first return, because the destructor restores it even after a failed start.
  // An unset DISPLAY is kept apart from an empty one.
  saved_display_ = display ? std::optional<std::string>(display) : std::nullopt;
  std::vector<std::pair<const char*, const char*>> tools = {
      {"Xvfb", "xvfb"}, {"xdotool", "xdotool"}, {"xwd", "x11-apps"}};
  if (manager == WindowManager::Openbox) tools.emplace_back("openbox", "openbox");
  // Goes through all the tools before giving up, so that one message, joined by "; ", names each
  // missing package.
  for (const auto& [tool, package] : tools) {
    if (find_on_path(tool).empty()) {
      failure_ += std::string(failure_.empty() ? "" : "; ") + tool +
                  " is not on PATH: install Debian's package " + package;
    }
  }
  if (!failure_.empty()) return;

  int ends[2];
  // Close-on-exec keeps both ends out of other programs the test starts; the server gets its own
  // end as descriptor 3.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    failure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    return;
  }
  // The server names its display on descriptor 3 once it accepts clients. It must not reset
  // when its last client leaves: a window opened right after another closed, or the next
  // xdotool, would meet a server that drops new connections while it resets.
  server_ = std::make_unique<Process>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24",
                               "-nolisten", "tcp", "-noreset"},
      ProcessOptions{.log = "/dev/null", .descriptors = {{ends[1], 3}}});
  ::close(ends[1]);
  // The test's writing end is closed by now. Left open, it would hide the end of a server that
  // stops early, and the reading would last until the deadline.
  const std::string number = server_->started() ? display_named_on(ends[0]) : "";
  ::close(ends[0]);
  if (!server_->started()) {
    failure_ = server_->failure();
  } else if (number.empty()) {
    failure_ = "Xvfb named no display; run it by hand to see why";
  } else {
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    // Comes after DISPLAY is set, because the wait for the work area opens the display that it
    // names.
    if (manager == WindowManager::Openbox) start_openbox();
  }
}

// Openbox keeps its settings and log under the home folder: a fresh one of its own here. It
// sets the work area early in its start; a window mapped before the start is over may never be
// mapped, so the tests wait for the command openbox runs once it has started.
void XServer::start_openbox() {
  window_manager_home_ = fresh_folder("openbox-home");
  const std::filesystem::path& home = window_manager_home_;
  const std::filesystem::path started = home / "started";
  // `env` replaces itself with openbox, so the process held here is openbox itself and is ended
  // directly.
  window_manager_ = std::make_unique<Process>(
      std::vector<std::string>{"env", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                               "XDG_CACHE_HOME=" + home.string(), "openbox", "--startup",
                               "touch '" + started.string() + "'"},
      ProcessOptions{.folder = home, .log = home / "openbox.log"});
  if (!window_manager_->started()) {
    failure_ = window_manager_->failure();
    return;
  }
  // The file shows that the startup command ran, the work area that the root's property is set.
  // Each wait has its own deadline of `patience`, so a failing start can take 60 seconds.
  if (!wait_for_file(started) || !wait_until([] { return root_has_work_area(); }))
    failure_ = "openbox did not finish its start; see its log in " + home.string();
}

XServer::~XServer() {
  // The window manager goes first, while its server still runs, and before the folder it writes to
  // is removed.
  window_manager_.reset();
  std::error_code ignored;
  // After a failed start the folder stays, since the failure message points to the log in it. The
  // error code keeps a failed removal from throwing out of the destructor.
  if (failure_.empty() && !window_manager_home_.empty())
    std::filesystem::remove_all(window_manager_home_, ignored);
  if (server_) {
    // Asked to end, the server removes its lock and socket; killed, it would leave them.
    server_->signal(SIGTERM);
    // Waits at most `patience`; a server that still runs then is killed when `server_` is
    // destroyed.
    server_->wait_for_exit();
  }
  if (saved_display_)
    ::setenv("DISPLAY", saved_display_->c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

void XDisplayTest::SetUpTestSuite() {
  // One server serves the whole suite, so windows left open by one test are still there for the
  // next. A failed start is not reported here but by SetUp.
  server_ = std::make_unique<XServer>(1280, 1024, WindowManager::Absent);
}

void XDisplayTest::TearDownTestSuite() {
  // Destroying the server also puts DISPLAY back for the suites that follow.
  server_.reset();
}

void XDisplayTest::SetUp() {
  // FAIL returns from SetUp, and GoogleTest then skips the test's body, so no test runs without a
  // server.
  if (!server_->failure().empty()) FAIL() << server_->failure();
}

}  // namespace kuimaru::testing
