/*
 * Watches an X display from outside the programs on it: when windows are mapped, which keys are
 * pressed, and what a window shows. handle_events records maps and key presses with their times,
 * and the lookups search only those records, so they know nothing of events still queued. Pixels
 * are fetched either as a rectangle through the connection or as a whole window through shared
 * memory, whose image is kept while the size stays the same. Both ways give pixels as 0xRRGGBB.
 */
#include "bench/figures/probe/x_server.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "bench/figures/probe/report.hpp"

namespace kuimaru::figures {

// Keeps fractions of a millisecond, and is negative when `to` is the earlier time.
double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

namespace {

// Xlib's default handler ends the process on such an error. This one is set for the whole process,
// so failures must be noticed from what each call returns.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;  // a window that went away under a request: the request's result says so
}

// The pixel readers keep the low 24 bits as they are, which gives red, green and blue in that
// order only with these masks.
void expect_true_colour(const XImage& image) {
  if (image.red_mask != 0xFF0000 || image.green_mask != 0xFF00 || image.blue_mask != 0xFF)
    throw Failure("the X server's screen is not 24-bit true colour");
}

}  // namespace

XServer::XServer() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw Failure("cannot reach the X server that DISPLAY names");
  XSetErrorHandler(ignore_x_error);
  root_ = DefaultRootWindow(display_);
  // Selected on the root, this reports the mapping and destruction of its direct children, the
  // top-level windows, whichever program they belong to.
  XSelectInput(display_, root_, SubstructureNotifyMask);
  int event = 0, error = 0, major = 2, minor = 2;
  // The version goes in as the one this client wants, 2.2, and comes back as the one the server
  // supports.
  if (!XQueryExtension(display_, "XInputExtension", &xinput_, &event, &error) ||
      XIQueryVersion(display_, &major, &minor) != Success)
    throw Failure("the X server has no XInput 2.2");
  if (!XShmQueryExtension(display_)) throw Failure("the X server has no MIT-SHM");
  // Raw key presses are selected on the root, so they are seen without this client having the
  // focus. The mask has one bit for each event type, and only one is set.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display_, root_, &mask, 1);
  pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
  // Waits until the server has processed the selections, so that a program started afterwards
  // cannot map its window unnoticed.
  XSync(display_, False);
}

XServer::~XServer() {
  release_shared_image();
  XCloseDisplay(display_);
}

void XServer::handle_events() {
  // XPending also sends queued requests and does not block, so the loop ends as soon as nothing
  // more has arrived.
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    // The time is that of handling, not of the event itself, so it is only as exact as this
    // function is called promptly.
    const auto now = Clock::now();
    if (event.type == MapNotify && event.xmap.event == root_) {
      // Keeps the first time: a window unmapped and mapped again still counts from its first
      // appearance, until it is destroyed.
      mapped_.try_emplace(event.xmap.window, now);
    } else if (event.type == DestroyNotify) {
      mapped_.erase(event.xdestroywindow.window);  // its id may come again
    } else if (event.xcookie.type == GenericEvent && event.xcookie.extension == xinput_ &&
               XGetEventData(display_, &event.xcookie)) {
      if (event.xcookie.evtype == XI_RawKeyPress) {
        key_presses_.push_back({static_cast<const XIRawEvent*>(event.xcookie.data)->detail, now});
      }
      // XGetEventData allocated this data, so it is released for every event type, not just for
      // key presses.
      XFreeEventData(display_, &event.xcookie);
    }
  }
}

// The process id is asked of each window at lookup, not when it was mapped, so a property set
// later is still found.
std::optional<std::pair<Window, Clock::time_point>> XServer::mapped_window_of(pid_t pid) {
  for (const auto& [window, at] : mapped_) {
    if (pid_of(window) == pid) return std::pair{window, at};
  }
  return std::nullopt;
}

int XServer::keycode(const std::string& key) const {
  return XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
}

// Presses are appended as they are handled, so the first match is the earliest one at or after
// `since`.
std::optional<Clock::time_point> XServer::key_pressed(int keycode, Clock::time_point since) const {
  for (const auto& press : key_presses_) {
    if (press.keycode == keycode && press.at >= since) return press.at;
  }
  return std::nullopt;
}

// The pointer is moved to 10, 10 inside the window before it gets the focus. The final sync makes
// the server process both before the caller sends any keys.
void XServer::focus(Window window) {
  XWarpPointer(display_, None, window, 0, 0, 0, 0, 10, 10);
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

// The right and bottom edges are exclusive: x0 = 10 and x1 = 30 give 20 columns. A failed request
// gives an empty vector, which callers must tell from a picture.
std::vector<console::Pixel> XServer::pixels(Window window, console::PixelRect rect) {
  XImage* image = XGetImage(display_, window, rect.x0, rect.y0, unsigned(rect.x1 - rect.x0),
                            unsigned(rect.y1 - rect.y0), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<console::Pixel> out;
  try {
    // The image belongs to Xlib, so it is destroyed by hand before the failure travels on.
    expect_true_colour(*image);
  } catch (...) {
    XDestroyImage(image);
    throw;
  }
  out.reserve(std::size_t(image->width) * std::size_t(image->height));
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x)
      out.push_back(static_cast<console::Pixel>(XGetPixel(image, x, y) & 0xFFFFFF));
  }
  XDestroyImage(image);
  return out;
}

// Returns the kept image if its size fits and makes a new one otherwise. The next call may
// overwrite or replace it, so pixels must be copied out before then.
XServer::SharedImage& XServer::shared_image(int width, int height) {
  if (shared_.image && shared_.image->width == width && shared_.image->height == height)
    return shared_;
  release_shared_image();
  const int screen = DefaultScreen(display_);
  // Made without data first, because the segment's size depends on the row length Xlib chooses:
  // 3200 bytes a row and 600 rows need 1,920,000.
  shared_.image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                  unsigned(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                                  &shared_.segment, unsigned(width), unsigned(height));
  if (!shared_.image) throw Failure("cannot make a shared-memory image");
  expect_true_colour(*shared_.image);
  if (shared_.image->bits_per_pixel != 32) throw Failure("the X server's pixels are not 32 bits");
  shared_.segment.shmid = shmget(
      IPC_PRIVATE, std::size_t(shared_.image->bytes_per_line) * unsigned(height), IPC_CREAT | 0600);
  if (shared_.segment.shmid < 0) throw Failure("cannot make a shared-memory segment");
  shared_.segment.shmaddr = shared_.image->data =
      static_cast<char*>(shmat(shared_.segment.shmid, nullptr, 0));
  shared_.segment.readOnly = False;
  XShmAttach(display_, &shared_.segment);
  // The attach request is only queued until this sync. The server must hold the segment before it
  // is marked for removal.
  XSync(display_, False);
  shmctl(shared_.segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  return shared_;
}

// The server lets go first, then the image structure is freed, then the memory is unmapped, as
// destroying a shared image leaves its data alone. The reset makes a second call do nothing.
void XServer::release_shared_image() {
  if (!shared_.image) return;
  XShmDetach(display_, &shared_.segment);
  XDestroyImage(shared_.image);
  shmdt(shared_.segment.shmaddr);
  shared_ = {};
}

// A window that has gone or is not viewable gives no image rather than a failure, so a caller can
// simply try again.
std::optional<WindowImage> XServer::whole_window(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  SharedImage& shared = shared_image(attributes.width, attributes.height);
  if (!XShmGetImage(display_, window, shared.image, 0, 0, AllPlanes)) return std::nullopt;
  WindowImage image{attributes.width, attributes.height, {}};
  image.pixels.resize(std::size_t(attributes.width) * std::size_t(attributes.height));
  for (int y = 0; y < attributes.height; ++y) {
    // Rows are stepped by the image's own length in bytes, which may include padding. Reading
    // 32-bit values relies on the check in shared_image.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        shared.image->data + std::ptrdiff_t(y) * shared.image->bytes_per_line);
    for (int x = 0; x < attributes.width; ++x)
      image.pixels[std::size_t(y) * std::size_t(attributes.width) + std::size_t(x)] =
          row[x] & 0xFFFFFF;
  }
  return image;
}

// Gives nothing when the property is missing or is not a single 32-bit number. Xlib hands such
// values over as longs, 8 bytes each on 64-bit Linux, hence the cast to unsigned long.
std::optional<pid_t> XServer::pid_of(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  if (XGetWindowProperty(display_, window, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data && format == 32 && items == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

}  // namespace kuimaru::figures
