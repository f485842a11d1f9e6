// Measures kuimaru from outside, as a user meets it, on the X server that DISPLAY names: the
// time from start to the first picture, the latency of a key press, the CPU used while a menu
// waits, the peak memory, and the time of repeated runs. bench/figures runs it and puts the
// Markdown tables it prints into the performance page.
//
// Every time is CLOCK_MONOTONIC, read by this process the moment it wakes up for what it
// waits for: a trace line on the pipe from kuimaru's `--trace -`, an X event (the window's
// mapping, a key press as XInput2 hands it raw to every client that asks), or the window's
// pixels read back from the server.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "category/category_transition.hpp"
#include "console/screen.hpp"
#include "menu/key_bar.hpp"
#include "tests/support/process.hpp"

namespace {

using namespace kuimaru;
using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC
using console::Pixel;
using console::PixelRect;

constexpr double key_latency_goal_ms = 1000.0 / 60.0;
constexpr double main_menu_cpu_goal_percent = 1.0;
constexpr double category_cpu_goal_percent = 0.1;  // next to nothing
// A twinkle that waits for each refresh of the display, not one that spins.
constexpr double unpaused_cpu_goal_percent = 5.0;
constexpr auto patience = std::chrono::seconds(30);
constexpr PixelRect whole_window{0, 0, console::picture_width, console::picture_height};

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---------------------------------------------------------------------------------------------
// Figures

struct Spread {
  double median = 0, min = 0, p90 = 0, max = 0;
  std::size_t count = 0;
};

// Nearest-rank percentiles; the median of an even count is the mean of the middle two.
Spread spread_of(std::vector<double> values) {
  if (values.empty()) throw Failure("no measurements");
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const auto p90 = values[static_cast<std::size_t>(std::ceil(0.9 * double(n))) - 1];
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), p90, values.back(), n};
}

std::string fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

struct Unit {
  std::string name;
  int decimals;
  std::string operator()(double value) const {
    return fixed(value, decimals) + (name.empty() ? "" : " " + name);
  }
};
const Unit ms{"ms", 1};
const Unit fine_ms{"ms", 2};
const Unit kib{"KiB", 0};

std::string kib_and_mib(double kib_value) {
  return kib(kib_value) + " (" + fixed(kib_value / 1024, 1) + " MiB)";
}

// Measured quantities, one row each: median, min, p90 and max over `count` samples.
class SpreadTable {
 public:
  explicit SpreadTable(std::string samples) : samples_(std::move(samples)) {}
  Spread add(const std::string& what, const std::vector<double>& values, const Unit& unit) {
    const Spread spread = spread_of(values);
    rows_ << "| " << what << " | " << unit(spread.median) << " | " << unit(spread.min) << " | "
          << unit(spread.p90) << " | " << unit(spread.max) << " |\n";
    count_ = spread.count;
    return spread;
  }
  void print() const {
    std::cout << "| " << count_ << " " << samples_ << " | median | min | p90 | max |\n"
              << "|---|--:|--:|--:|--:|\n"
              << rows_.str() << "\n";
  }

 private:
  std::string samples_;
  std::ostringstream rows_;
  std::size_t count_ = 0;
};

// Rows of the page's summary: figure, result, goal, whether it is met.
class Summary {
 public:
  explicit Summary(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}
  void add(const std::string& figure, const std::string& result, const std::string& goal = "-",
           std::optional<bool> met = std::nullopt) const {
    if (!file_) return;
    std::ofstream out(*file_, std::ios::app);
    out << "| " << figure << " | " << result << " | " << goal << " | "
        << (met ? (*met ? "met" : "**not met**") : "-") << " |\n";
  }

 private:
  std::optional<std::filesystem::path> file_;
};

// ---------------------------------------------------------------------------------------------
// Processes

using testing::Ended;
using testing::Process;

// A program started for a measurement, which cannot go on without it.
std::unique_ptr<Process> start(const std::vector<std::string>& arguments,
                               const testing::ProcessOptions& options = {}) {
  auto process = std::make_unique<Process>(arguments, options);
  if (!process->started()) throw Failure(process->failure());
  return process;
}

// A pipe whose input end a child takes as a descriptor of its own.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_, O_CLOEXEC) != 0)
      throw Failure(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  ~Pipe() {
    for (const int end : ends_) {
      if (end >= 0) ::close(end);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int output() const { return ends_[0]; }
  int input() const { return ends_[1]; }
  // Once the child has its copy, so that the output ends when the child does.
  void close_input() {
    ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A "Name:   value kB" line of a status file, /proc/<pid>/status or a thread's.
long status_field(const std::filesystem::path& status_file, const std::string& name) {
  std::istringstream status(read_file(status_file));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  throw Failure("no " + name + " in " + status_file.string());
}

// What the process has used of the CPU so far, all its threads together.
struct CpuUse {
  double stat_s = 0;       // utime + stime of /proc/<pid>/stat, in clock ticks' resolution
  double schedstat_s = 0;  // time on a CPU by the scheduler's account, in nanoseconds'
  long switches = 0;       // context switches: how often it ran again
  Clock::time_point at;
};

CpuUse cpu_use(pid_t pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  CpuUse use;
  const std::string stat = read_file(proc / "stat");
  // The fields after the command's closing parenthesis, the process state first: utime and
  // stime are the 14th and 15th fields of the line.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
  if (words.size() < 13) throw Failure("cannot read " + (proc / "stat").string());
  use.stat_s = double(std::stoll(words[11]) + std::stoll(words[12])) / double(sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator(proc / "task")) {
    long long on_cpu_ns = 0;
    std::istringstream(read_file(task.path() / "schedstat")) >> on_cpu_ns;
    use.schedstat_s += double(on_cpu_ns) / 1e9;
    use.switches += status_field(task.path() / "status", "voluntary_ctxt_switches") +
                    status_field(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  use.at = Clock::now();
  return use;
}

// ---------------------------------------------------------------------------------------------
// The X server

int ignore_x_error(Display*, XErrorEvent*) {
  return 0;  // a window that went away under a request: the request's result says so
}

class XServer {
 public:
  XServer() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw Failure("cannot reach the X server that DISPLAY names");
    XSetErrorHandler(ignore_x_error);
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display_, "XInputExtension", &xinput_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success)
      throw Failure("the X server has no XInput 2.2");
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, root_, &mask, 1);
    pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
    XSync(display_, False);
  }
  ~XServer() { XCloseDisplay(display_); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  int connection() const { return ConnectionNumber(display_); }

  // Handles the events that have arrived, each stamped with the time it is handled.
  void handle_events() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      const auto now = Clock::now();
      if (event.type == MapNotify && event.xmap.event == root_) {
        mapped_.try_emplace(event.xmap.window, now);
      } else if (event.type == DestroyNotify) {
        mapped_.erase(event.xdestroywindow.window);  // its id may come again
      } else if (event.xcookie.type == GenericEvent && event.xcookie.extension == xinput_ &&
                 XGetEventData(display_, &event.xcookie)) {
        if (event.xcookie.evtype == XI_RawKeyPress) {
          key_presses_.push_back({static_cast<const XIRawEvent*>(event.xcookie.data)->detail, now});
        }
        XFreeEventData(display_, &event.xcookie);
      }
    }
  }

  // The top-level window of process `pid` and when it was mapped, once it is.
  std::optional<std::pair<Window, Clock::time_point>> mapped_window_of(pid_t pid) {
    for (const auto& [window, at] : mapped_) {
      if (pid_of(window) == pid) return std::pair{window, at};
    }
    return std::nullopt;
  }

  int keycode(const std::string& key) const {
    return XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
  }
  // When the server handed out the first press of `keycode` since `since`.
  std::optional<Clock::time_point> key_pressed(int keycode, Clock::time_point since) const {
    for (const auto& press : key_presses_) {
      if (press.keycode == keycode && press.at >= since) return press.at;
    }
    return std::nullopt;
  }

  // Gives `window` the keyboard and the pointer, as a user who clicked into it.
  void focus(Window window) {
    XWarpPointer(display_, None, window, 0, 0, 0, 0, 10, 10);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }

  // The window's pixels in `rect`, 0xRRGGBB row by row; empty when the window cannot be read.
  std::vector<Pixel> pixels(Window window, PixelRect rect) {
    XImage* image = XGetImage(display_, window, rect.x0, rect.y0, unsigned(rect.x1 - rect.x0),
                              unsigned(rect.y1 - rect.y0), AllPlanes, ZPixmap);
    if (!image) return {};
    if (image->red_mask != 0xFF0000 || image->green_mask != 0xFF00 || image->blue_mask != 0xFF) {
      XDestroyImage(image);
      throw Failure("the X server's screen is not 24-bit true colour");
    }
    std::vector<Pixel> out;
    out.reserve(std::size_t(image->width) * std::size_t(image->height));
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x)
        out.push_back(static_cast<Pixel>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
    XDestroyImage(image);
    return out;
  }

 private:
  std::optional<pid_t> pid_of(Window window) {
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

  struct RawPress {
    int keycode;
    Clock::time_point at;
  };

  Display* display_;
  Window root_ = None;
  int xinput_ = 0;
  Atom pid_atom_ = None;
  std::map<Window, Clock::time_point> mapped_;
  std::vector<RawPress> key_presses_;
};

// ---------------------------------------------------------------------------------------------
// A program in the window, its standard output on a pipe: kuimaru's trace (`--trace -`), or
// the baseline's `shown`

struct TraceLine {
  std::string text;                // without the "[<ms>] " of --trace-time
  std::optional<long> program_ms;  // kuimaru's own clock, with --trace-time
  Clock::time_point at;            // when this process read it
};

bool is_step(const std::string& line) {
  return !line.starts_with("state ") && !line.starts_with("press ") &&
         !line.starts_with("run failed");
}

class Watched {
 public:
  Watched(XServer& x, const std::vector<std::string>& command)
      : x_(x),
        name_(std::filesystem::path(command.front()).filename().string()),
        process_(start(command, {.descriptors = {{trace_.input(), 1}}})) {
    trace_.close_input();
  }
  // kuimaru with `--trace -` and `options`.
  Watched(XServer& x, const std::filesystem::path& kuimaru, std::vector<std::string> options)
      : Watched(x, arguments(kuimaru, std::move(options))) {}

  Process& process() { return *process_; }
  const std::vector<TraceLine>& lines() const { return lines_; }

  // Reads trace lines and handles X events until `until`, or until `done` holds. Returns
  // whether it does.
  bool pump(Clock::time_point until, const std::function<bool()>& done = nullptr) {
    for (;;) {
      x_.handle_events();
      if (done && done()) return true;
      const auto now = Clock::now();
      if (now >= until) return false;
      if (trace_ended_ && done) throw Failure(name_ + " ended " + where());
      pollfd fds[2] = {{trace_ended_ ? -1 : trace_.output(), POLLIN, 0},
                       {x_.connection(), POLLIN, 0}};
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
      const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                             static_cast<long>(left.count() % 1'000'000'000)};
      if (::ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR)
        throw Failure(std::string("poll: ") + std::strerror(errno));
      // X events first: what came at the same time as a trace line is stamped no later.
      x_.handle_events();
      if (fds[0].revents) read_trace();
    }
  }
  void pump_for(Clock::duration duration) { pump(Clock::now() + duration); }

  // Reads on, from the line after the last one awaited, until a line that `wanted` accepts,
  // and returns it.
  TraceLine await(const std::string& what, const std::function<bool(const std::string&)>& wanted) {
    std::optional<TraceLine> found;
    const bool got = pump(Clock::now() + patience, [&] {
      while (!found && awaited_ < lines_.size()) {
        if (wanted(lines_[awaited_].text)) found = lines_[awaited_];
        ++awaited_;
      }
      return found.has_value();
    });
    if (!got) throw Failure(name_ + " did not reach " + what + " in time " + where());
    return *found;
  }
  TraceLine await_line(const std::string& text) {
    return await("\"" + text + "\"", [&](const std::string& line) { return line == text; });
  }

  // The main menu's twinkle has begun: its first pause after the menu's texts.
  void await_main_menu_wait() {
    await_line("state MainMenuWaiting");
    await("the twinkle's pause", [](const std::string& line) { return line.starts_with("wait"); });
  }
  // Category k's menu waits for a key: its prompt is printed.
  void await_category_wait(int k) {
    await_line("state CategoryWaiting " + std::to_string(k));
    const std::size_t prompt_steps = category::category_prompt(k).size();
    for (std::size_t i = 0; i < prompt_steps; ++i)
      await("the category's prompt", [](const std::string&) { return true; });
  }

  // The window, once it is mapped, and when that was.
  std::pair<Window, Clock::time_point> window() {
    std::optional<std::pair<Window, Clock::time_point>> found;
    const bool mapped = pump(Clock::now() + patience, [&] {
      return (found = x_.mapped_window_of(process_->pid())).has_value();
    });
    if (!mapped) throw Failure(name_ + "'s window was not mapped in time " + where());
    return *found;
  }

 private:
  static std::vector<std::string> arguments(const std::filesystem::path& executable,
                                            std::vector<std::string> options) {
    std::vector<std::string> all{executable.string(), "--trace", "-"};
    all.insert(all.end(), options.begin(), options.end());
    return all;
  }

  void read_trace() {
    char buffer[65536];
    const ssize_t got = ::read(trace_.output(), buffer, sizeof buffer);
    const auto at = Clock::now();
    if (got < 0) {
      if (errno == EINTR) return;
      throw Failure(std::string("reading the trace: ") + std::strerror(errno));
    }
    if (got == 0) {
      trace_ended_ = true;
      return;
    }
    partial_.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      TraceLine line{partial_.substr(0, end), std::nullopt, at};
      if (line.text.starts_with('[')) {
        const auto close = line.text.find("] ");
        line.program_ms = std::stol(line.text.substr(1, close - 1));
        line.text.erase(0, close + 2);
      }
      lines_.push_back(std::move(line));
      partial_.erase(0, end + 1);
    }
  }

  std::string where() const {
    return lines_.empty() ? "(no trace yet)" : "(its last trace line: " + lines_.back().text + ")";
  }

  XServer& x_;
  std::string name_;
  Pipe trace_;  // the program's standard output
  std::unique_ptr<Process> process_;
  std::vector<TraceLine> lines_;
  std::size_t awaited_ = 0;  // the lines before it have been looked at by await()
  std::string partial_;
  bool trace_ended_ = false;
};

void expect_clean_end(const Ended& ended, const char* what) {
  if (ended.status != 0)
    throw Failure(std::string(what) + " ended with status " + std::to_string(ended.status));
}

// What the window showed, read back from the server until it was there.
struct Sighting {
  Clock::time_point seen;         // the end of the first read-back that showed it
  Clock::time_point last_unseen;  // the start of the read-back before, which did not
  int read_backs = 0;
};

constexpr auto pixel_poll_interval = std::chrono::microseconds(250);

// Reads `rect` of the window back, every pixel_poll_interval, until `shows` accepts it.
Sighting watch(XServer& x, Watched& program, Window window, PixelRect rect,
               const std::function<bool(const std::vector<Pixel>&)>& shows,
               Clock::time_point since) {
  Sighting sighting{{}, since, 0};
  const auto deadline = Clock::now() + patience;
  for (;;) {
    const auto before = Clock::now();
    const bool showing = shows(x.pixels(window, rect));
    const auto after = Clock::now();
    ++sighting.read_backs;
    if (showing) {
      sighting.seen = after;
      return sighting;
    }
    sighting.last_unseen = before;
    if (after > deadline) throw Failure("the window did not show it in time");
    program.pump(after + pixel_poll_interval);
  }
}

// ---------------------------------------------------------------------------------------------
// Key press to the first step of its action

struct PressTimes {
  double to_server_ms;  // xdotool spawned to the key handed out by the X server
  double to_taken_ms;   // from there to `press F<n> taken` read
  double to_step_ms;    // from there to the action's first step read
  double raw_ms;        // xdotool spawned to the action's first step read
  double to_shown_ms;   // from the key at the server to the first step's area changed in the window
  double shown_resolution_ms;
};

struct Presses {
  std::vector<double> to_server, to_taken, to_step, raw, to_shown, shown_resolution;
  void add(const PressTimes& t) {
    to_server.push_back(t.to_server_ms);
    to_taken.push_back(t.to_taken_ms);
    to_step.push_back(t.to_step_ms);
    raw.push_back(t.raw_ms);
    to_shown.push_back(t.to_shown_ms);
    shown_resolution.push_back(t.shown_resolution_ms);
  }
};

// The area of the step `box` or `boxf` x1 y1 x2 y2 c. The window shows a long run of drawing
// at most once per refresh, so the step itself may never be seen there: the next steps can
// cover it before the show. What the user sees first is the area changed from what it was.
PixelRect step_area(const std::string& step) {
  std::istringstream words(step);
  std::string verb;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!(words >> verb >> x1 >> y1 >> x2 >> y2) || (verb != "box" && verb != "boxf"))
    throw Failure("no area to watch for the step \"" + step + "\"");
  const auto round = [](double v) { return int(std::lround(v)); };
  return {std::max(0, round(std::min(x1, x2))), std::max(0, round(std::min(y1, y2))),
          std::min(console::picture_width, round(std::max(x1, x2)) + 1),
          std::min(console::picture_height, round(std::max(y1, y2)) + 1)};
}

Clock::time_point key_at_server(XServer& x, Watched& program, const std::string& key,
                                Clock::time_point since) {
  std::optional<Clock::time_point> at;
  const int keycode = x.keycode(key);
  if (!program.pump(Clock::now() + patience,
                    [&] { return (at = x.key_pressed(keycode, since)).has_value(); }))
    throw Failure("the X server handed out no press of " + key);
  return *at;
}

std::vector<Pixel> part_of(const std::vector<Pixel>& screen, PixelRect rect) {
  std::vector<Pixel> out;
  for (int y = rect.y0; y < rect.y1; ++y) {
    const auto row = screen.begin() + y * console::picture_width;
    out.insert(out.end(), row + rect.x0, row + rect.x1);
  }
  return out;
}

PressTimes press(XServer& x, Watched& program, Window window, int function_key) {
  const std::string key = "F" + std::to_string(function_key);
  const std::vector<Pixel> before = x.pixels(window, whole_window);
  const auto xdotool = start({"xdotool", "key", key});
  const auto spawned = xdotool->started_at();
  const auto taken = program.await("\"press " + key + " taken\"", [&](const std::string& line) {
    if (line == "press " + key + " dropped") throw Failure("kuimaru dropped " + key);
    return line == "press " + key + " taken";
  });
  const auto step = program.await("the first step after " + key, is_step);
  const PixelRect area = step_area(step.text);
  const std::vector<Pixel> unchanged = part_of(before, area);
  const Sighting shown = watch(
      x, program, window, area, [&](const auto& pixels) { return pixels != unchanged; }, step.at);
  const auto at_server = key_at_server(x, program, key, spawned);
  expect_clean_end(xdotool->wait_for_end(), "xdotool");
  return {ms_between(spawned, at_server),    ms_between(at_server, taken.at),
          ms_between(at_server, step.at),    ms_between(spawned, step.at),
          ms_between(at_server, shown.seen), ms_between(shown.last_unseen, shown.seen)};
}

// A key that kuimaru ignores: what xdotool's start costs, and that it brings no trace line.
std::pair<double, double> press_ignored_key(XServer& x, Watched& program) {
  const std::size_t mark = program.lines().size();
  const auto xdotool = start({"xdotool", "key", "F12"});
  const auto at_server = key_at_server(x, program, "F12", xdotool->started_at());
  const Ended ended = xdotool->wait_for_end();
  expect_clean_end(ended, "xdotool");
  program.pump_for(std::chrono::milliseconds(20));
  if (program.lines().size() != mark) throw Failure("F12 brought a trace line");
  return {ms_between(xdotool->started_at(), at_server),
          ms_between(xdotool->started_at(), ended.at)};
}

// Ends the program with SIGTERM and reports its peak memory.
void print_memory(Process& program, const std::string& where, const Summary& summary) {
  const long hwm = status_field("/proc/" + std::to_string(program.pid()) + "/status", "VmHWM");
  const Ended ended = program.wait_for_end(SIGTERM);
  expect_clean_end(ended, "kuimaru, ended by SIGTERM,");
  std::cout << "Peak memory " << where << ": VmHWM " << hwm << " KiB just before the end; "
            << "peak resident set (wait4) " << ended.max_resident_kib << " KiB.\n\n";
  summary.add("peak memory in the window (" + where + ")",
              kib_and_mib(double(std::max(hwm, ended.max_resident_kib))));
}

void keys(int cycles, const std::filesystem::path& kuimaru, const Summary& summary) {
  XServer x;
  Watched program(x, kuimaru, {"--scale", "1"});
  const Window window = program.window().first;
  program.await_main_menu_wait();
  x.focus(window);
  // The presses fall at every phase of the twinkle, whose two pauses last 200 ms.
  std::mt19937 random(20261101);
  std::uniform_int_distribution<int> phase_ms(0, 200);
  Presses twinkle, category_wait;
  std::vector<double> ignored_to_server, ignored_run;
  int twinkle_pausing = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const int k = 1 + cycle % 4;
    program.pump_for(std::chrono::milliseconds(phase_ms(random)));
    if (program.lines().back().text.starts_with("wait")) ++twinkle_pausing;
    twinkle.add(press(x, program, window, k));
    program.await_category_wait(k);
    program.pump_for(std::chrono::milliseconds(50 + phase_ms(random)));
    const auto [to_server, run] = press_ignored_key(x, program);
    ignored_to_server.push_back(to_server);
    ignored_run.push_back(run);
    program.pump_for(std::chrono::milliseconds(50));
    category_wait.add(press(x, program, window, 5));
    program.await_main_menu_wait();
  }

  SpreadTable table("presses");
  const auto add_case = [&](const std::string& name, const Presses& p) {
    table.add(name + ": xdotool spawned → key at the X server", p.to_server, fine_ms);
    table.add(name + ": key at the X server → `press F<n> taken` read", p.to_taken, fine_ms);
    const Spread less =
        table.add("**" + name + ": key at the X server → first step read** (less xdotool)",
                  p.to_step, fine_ms);
    const Spread raw =
        table.add(name + ": xdotool spawned → first step read (raw)", p.raw, fine_ms);
    const Spread shown =
        table.add(name + ": key at the X server → the first step's area changed in the window",
                  p.to_shown, fine_ms);
    table.add(name + ": resolution of that (the read-back before saw nothing yet)",
              p.shown_resolution, fine_ms);
    summary.add("key press → first step, " + name,
                "less xdotool: median " + fine_ms(less.median) + ", max " + fine_ms(less.max) +
                    "; raw: median " + fine_ms(raw.median) + ", max " + fine_ms(raw.max) +
                    "; to its area changed in the window: median " + fine_ms(shown.median) +
                    ", max " + fine_ms(shown.max),
                "under 16.7 ms (one refresh at 60 Hz), every press",
                less.max < key_latency_goal_ms);
  };
  add_case("main menu, twinkle pausing", twinkle);
  add_case("category menu waiting", category_wait);
  table.add("F12 (ignored): xdotool spawned → key at the X server", ignored_to_server, fine_ms);
  table.add("F12 (ignored): xdotool spawned → xdotool ended", ignored_run, fine_ms);
  table.print();
  std::cout << twinkle_pausing << " of the " << cycles
            << " main-menu presses were sent while the twinkle's last step was a pause.\n\n";
  print_memory(program.process(),
               "after the four categories and back, " + std::to_string(cycles) + " times", summary);
}

// ---------------------------------------------------------------------------------------------
// CPU while a menu waits

struct Idle {
  double stat_percent, schedstat_percent, wakeups_per_s, lines_per_s;
};

Idle measure_idle(Watched& program, std::chrono::seconds duration) {
  const pid_t pid = program.process().pid();
  const std::size_t mark = program.lines().size();
  const CpuUse before = cpu_use(pid);
  program.pump_for(duration);
  const CpuUse after = cpu_use(pid);
  const double seconds = ms_between(before.at, after.at) / 1000;
  return {100 * (after.stat_s - before.stat_s) / seconds,
          100 * (after.schedstat_s - before.schedstat_s) / seconds,
          double(after.switches - before.switches) / seconds,
          double(program.lines().size() - mark) / seconds};
}

// With pauses of no length the twinkle still waits for each refresh of the display.
Idle measure_unpaused_main_menu(XServer& x, const std::filesystem::path& kuimaru,
                                std::chrono::seconds duration) {
  Watched program(x, kuimaru, {"--scale", "1", "--pause-unit-ms", "0"});
  program.window();
  program.await_main_menu_wait();
  program.pump_for(std::chrono::seconds(1));
  return measure_idle(program, duration);
}

void idle(int runs, int seconds, const std::filesystem::path& kuimaru, const Summary& summary) {
  const auto duration = std::chrono::seconds(seconds);
  constexpr auto settle = std::chrono::seconds(1);
  XServer x;
  std::cout << "| run | while | CPU: utime + stime | CPU: schedstat | wake-ups/s | trace "
               "lines/s |\n|--:|---|--:|--:|--:|--:|\n";
  std::vector<double> main_menu, category_menu, unpaused_menu;
  for (int run = 1; run <= runs; ++run) {
    Watched program(x, kuimaru, {"--scale", "1"});
    const Window window = program.window().first;
    program.await_main_menu_wait();
    program.pump_for(settle);
    const Idle menu = measure_idle(program, duration);
    x.focus(window);
    expect_clean_end(start({"xdotool", "key", "F1"})->wait_for_end(), "xdotool");
    program.await_category_wait(1);
    program.pump_for(settle);
    const Idle category = measure_idle(program, duration);
    const Idle unpaused = measure_unpaused_main_menu(x, kuimaru, duration);
    const std::pair<const char*, Idle> rows[] = {{"main menu waits", menu},
                                                 {"category 1 waits", category},
                                                 {"main menu waits, pauses of 0 ms", unpaused}};
    for (const auto& [name, m] : rows) {
      std::cout << "| " << run << " | " << name << " | " << fixed(m.stat_percent, 2) << " % | "
                << fixed(m.schedstat_percent, 3) << " % | " << fixed(m.wakeups_per_s, 1) << " | "
                << fixed(m.lines_per_s, 1) << " |\n";
    }
    main_menu.push_back(menu.stat_percent);
    category_menu.push_back(category.stat_percent);
    unpaused_menu.push_back(unpaused.stat_percent);
    if (run == runs) {
      std::cout << "\n";
      print_memory(program.process(), "after the main menu and category 1", summary);
    }
  }
  const Spread menu = spread_of(main_menu), category = spread_of(category_menu);
  summary.add("CPU while the main menu waits, " + std::to_string(seconds) + " s",
              "max " + fixed(menu.max, 2) + " % of one core over " + std::to_string(runs) + " runs",
              "under 1 %", menu.max < main_menu_cpu_goal_percent);
  summary.add("CPU while a category menu waits, " + std::to_string(seconds) + " s",
              "max " + fixed(category.max, 2) + " % of one core", "about 0 (under 0.1 %)",
              category.max < category_cpu_goal_percent);
  const Spread unpaused = spread_of(unpaused_menu);
  summary.add(
      "CPU while the main menu waits with `--pause-unit-ms 0`, " + std::to_string(seconds) + " s",
      "max " + fixed(unpaused.max, 2) + " % of one core",
      "no busy loop: under " + fixed(unpaused_cpu_goal_percent, 0) + " %",
      unpaused.max < unpaused_cpu_goal_percent);
}

// ---------------------------------------------------------------------------------------------
// The headless tour

// The opening, the main menu, each category and back, and a closing. Each menu is drawn to
// its end, texts and prompt included, before the key that leaves it.
std::string tour_script() {
  const std::string main_menu =
      "until MainMenuWaiting\nsteps " + std::to_string(menu::key_bar_texts().size()) + "\n";
  const auto category = [](int k) {
    return "press F" + std::to_string(k) + "\nuntil CategoryWaiting " + std::to_string(k) +
           "\nsteps " + std::to_string(category::category_prompt(k).size()) + "\n";
  };
  std::string script = main_menu;
  for (int k = 1; k <= 4; ++k) script += category(k) + "press F5\n" + main_menu;
  return script + category(1) + "press F4\nuntil Halted\n";
}

[[noreturn]] void usage() {
  throw Failure(
      "usage: figures_probe [--summary FILE] keys CYCLES KUIMARU\n"
      "       figures_probe [--summary FILE] idle RUNS SECONDS KUIMARU\n"
      "       figures_probe [--summary FILE] starts RUNS KUIMARU BASELINE FOLDER");
}

// ---------------------------------------------------------------------------------------------
// Starts side by side with their baselines

// Runs of a program to its end, which must be clean: from the spawn to the return of wait4,
// which gives the peak resident set too (ru_maxrss). What it writes goes to `log`.
struct RunsToEnd {
  std::vector<double> wall_ms, resident_kib;

  void run(const std::vector<std::string>& command, const std::filesystem::path& log,
           bool counted) {
    const auto process = start(command, {.log = log});
    const Ended ended = process->wait_for_end();
    expect_clean_end(ended, command.front().c_str());
    if (!counted) return;
    wall_ms.push_back(ms_between(process->started_at(), ended.at));
    resident_kib.push_back(double(ended.max_resident_kib));
  }
};

void starts(int runs, const std::filesystem::path& kuimaru, const std::filesystem::path& baseline,
            const std::filesystem::path& folder, const Summary& summary) {
  const std::filesystem::path script = folder / "tour.script", trace = folder / "start.trace",
                              log = folder / "start.log";
  const std::string script_text = tour_script();
  std::ofstream(script) << script_text;
  std::cout << "The tour's script (`tour.script`):\n\n```\n" << script_text << "```\n\n";
  const std::vector<std::string> tour{kuimaru.string(), "--headless",   "--pause-unit-ms", "0",
                                      "--script",       script.string()};
  std::vector<std::string> traced_tour = tour;
  traced_tour.insert(traced_tour.end(), {"--trace", trace.string()});
  const bool window = std::getenv("DISPLAY") != nullptr;
  std::optional<XServer> x;
  if (window) x.emplace();
  RunsToEnd truth, version, plain, traced, replacing;
  std::vector<double> bare, first, drift;
  // In turn, each round running each once (A B A B), after one round that warms the caches.
  for (int run = -1; run < runs; ++run) {
    const bool counted = run >= 0;
    truth.run({"/bin/true"}, log, counted);
    version.run({kuimaru.string(), "--version"}, log, counted);
    plain.run(tour, log, counted);
    std::filesystem::remove(trace);
    traced.run(traced_tour, log, counted);
    replacing.run(traced_tour, log, counted);
    if (!window) continue;
    Watched bare_window(*x, {baseline.string()});
    const double bare_ms =
        ms_between(bare_window.process().started_at(), bare_window.await_line("shown").at);
    expect_clean_end(bare_window.process().wait_for_end(SIGTERM),
                     "the SDL2 window, ended by SIGTERM,");
    Watched program(*x, kuimaru, {"--scale", "1", "--trace-time"});
    const long opening_ms = program.await_line("state Opening").program_ms.value_or(0);
    const double first_ms =
        ms_between(program.process().started_at(), program.await_line("wait 200").at);
    const long drawing_ms = program.await_line("state MainMenuDrawing").program_ms.value_or(0);
    const double drift_ms = double(drawing_ms - opening_ms - 3200);
    expect_clean_end(program.process().wait_for_end(SIGTERM), "kuimaru, ended by SIGTERM,");
    if (!counted) continue;
    bare.push_back(bare_ms);
    first.push_back(first_ms);
    drift.push_back(drift_ms);
  }
  std::istringstream lines(read_file(trace));
  int steps = 0, events = 0;
  for (std::string line; std::getline(lines, line);) ++(is_step(line) ? steps : events);

  SpreadTable table("rounds, each program once in turn");
  const Spread true_time = table.add("`/bin/true` to its end", truth.wall_ms, ms);
  const Spread version_time = table.add("`kuimaru --version` to its end", version.wall_ms, ms);
  const Spread tour_time = table.add("**headless tour, no trace**, to its end", plain.wall_ms, ms);
  const Spread traced_time =
      table.add("headless tour with `--trace FILE`, a new file, to its end", traced.wall_ms, ms);
  const Spread replacing_time =
      table.add("headless tour with `--trace FILE` replacing the round's trace before, to its end",
                replacing.wall_ms, ms);
  table.add("`kuimaru --version`: peak resident set", version.resident_kib, kib);
  const Spread tour_memory =
      table.add("headless tour, no trace: peak resident set", plain.resident_kib, kib);
  const auto ratio = [](const Spread& a, const Spread& b) {
    return ms(a.median) + " / " + ms(b.median) + " = " + fixed(a.median / b.median, 2) + " ×";
  };
  summary.add("whole headless tour, pauses at 0",
              "median " + ms(tour_time.median) + " per run (" + ms(tour_time.min) + " to " +
                  ms(tour_time.max) + "); " + std::to_string(steps) + " steps");
  summary.add("peak memory, headless tour", kib_and_mib(tour_memory.max));
  summary.add("`kuimaru --version` / `/bin/true`", ratio(version_time, true_time));
  summary.add("headless tour / `/bin/true`", ratio(tour_time, true_time), "at most 5 ×",
              tour_time.median <= 5 * true_time.median);
  summary.add("headless tour with `--trace FILE`, a new file / without",
              ratio(traced_time, tour_time), "at most 1.1 ×",
              traced_time.median <= 1.1 * tour_time.median);
  summary.add("headless tour with `--trace FILE` replacing an older trace / without",
              ratio(replacing_time, tour_time), "at most 1.1 ×",
              replacing_time.median <= 1.1 * tour_time.median);
  if (window) {
    const Spread bare_time =
        table.add("minimal SDL2 window program: spawn → `shown` read", bare, ms);
    const Spread first_time =
        table.add("**kuimaru: spawn → the first picture's `wait 200` read**", first, ms);
    const Spread pause_drift = table.add(
        "kuimaru: the opening's end (`state MainMenuDrawing`) less its 320 pause units of "
        "10 ms, from `state Opening`, on its own clock",
        drift, ms);
    summary.add("start to the first picture (its `wait 200` read, after the show)",
                "median " + ms(first_time.median) + ", " + ms(first_time.min) + " to " +
                    ms(first_time.max));
    summary.add("first picture in the window / minimal SDL2 window program",
                ratio(first_time, bare_time), "at most 0.8 ×",
                first_time.median <= 0.8 * bare_time.median);
    summary.add("pause drift over the opening's 320 pause units (3200 ms)",
                "median " + ms(pause_drift.median));
  }
  table.print();
  std::cout << "Steps in one tour: " << steps << " (and " << events
            << " event lines: states entered, presses taken).\n\n";
}

int count(const std::string& word) {
  try {
    const int value = std::stoi(word);
    if (value > 0) return value;
  } catch (const std::exception&) {
  }
  usage();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  try {
    std::optional<std::filesystem::path> summary_file;
    if (words.size() >= 2 && words[0] == "--summary") {
      summary_file = words[1];
      words.erase(words.begin(), words.begin() + 2);
    }
    const Summary summary(summary_file);
    if (words.size() == 3 && words[0] == "keys") {
      keys(count(words[1]), words[2], summary);
    } else if (words.size() == 4 && words[0] == "idle") {
      idle(count(words[1]), count(words[2]), words[3], summary);
    } else if (words.size() == 5 && words[0] == "starts") {
      starts(count(words[1]), words[2], words[3], words[4], summary);
    } else {
      usage();
    }
  } catch (const std::exception& error) {
    std::cerr << "figures_probe: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
