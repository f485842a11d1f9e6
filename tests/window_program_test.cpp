// The whole program in a real window on the test's own X server: started from a folder of its
// own as a user starts it, driven by real key presses, and compared pixel for pixel with its
// own headless run at the same moments.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "category/category_transition.hpp"
#include "console/console.hpp"
#include "console/operation_text.hpp"
#include "flow/flow_state.hpp"
#include "menu/key_bar.hpp"
#include "tests/menu_screen.hpp"
#include "tests/support/flow_run.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/window_run.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using testing::category_printed;
using testing::category_waiting;
using testing::headless_main_menu;
using testing::main_menu_printed;
using testing::patience;
using testing::TraceLine;
using testing::WindowRun;

constexpr const char* caption = "杭丸体験版";

void write_file(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Each test runs kuimaru from a fresh folder that holds a copy of the executable; the folder
// is kept when the test fails.
class WindowProgram : public testing::XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = fs::canonical(testing::fresh_folder(
        std::string("window-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::copy_file(testing::kuimaru_executable(), folder_ / "kuimaru");
    fs::copy_file(KUIMARU_WINDOW_MODULE, folder_ / "kuimaru-window.so");
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  std::vector<TraceLine> run_headless(const std::string& script) {
    return testing::run_headless(folder_, script);
  }

  // The window run of this folder's copy of kuimaru.
  testing::WindowRunOptions window_run() const {
    return {folder_, {(folder_ / "kuimaru").string()}};
  }

  fs::path shot(const std::string& name) const { return folder_ / (name + ".png"); }

  fs::path folder_;
};

// Into the intersection category and back, then the coordinate area starts the program next to
// the executable in this one's place, with the environment that kuimaru was given.
TEST_F(WindowProgram, ShowsWhatTheHeadlessRunShowsAndStartsTheAreaProgram) {
  const fs::path note = folder_ / "note";
  const fs::path area_program = folder_ / "KAZEMIRO.exe";
  testing::write_executable(area_program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$LC_ALL\" > '" +
                                              note.string() + ".part'\nmv '" + note.string() +
                                              ".part' '" + note.string() + "'\n");
  const testing::IntersectionAndBack tour(folder_);

  testing::WindowRunOptions run = window_run();
  run.start.insert(run.start.begin(), {"env", "LC_ALL=C.UTF-8"});
  WindowRun program(run, {"--scale", "1"});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  auto at = program.await(main_menu_printed(), 0);
  ASSERT_TRUE(at);
  at = tour.walk(program, *at);
  ASSERT_TRUE(at);
  ASSERT_TRUE(
      program.await({"state EntryRunning 4 1", "run \"KAZEMIRO.exe\"", "state Launched"}, *at + 1));
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();

  testing::wait_for_file(note);
  EXPECT_EQ(testing::file_text(note), area_program.string() + "\nC.UTF-8\n")
      << "the area program did not run, or not with kuimaru's environment";
}

// A closing entry ends on the closing screen, which stays until the window is closed.
TEST_F(WindowProgram, AClosingEntryShowsTheClosingScreenUntilTheWindowCloses) {
  for (const int k : {1, 2}) {
    SCOPED_TRACE("category " + std::to_string(k) + ", F4");
    const auto headless =
        run_headless(headless_main_menu() + testing::into_category_prompted(k) +
                     "press F4\nuntil Halted\nshot " + shot("closing").string() + "\n");
    WindowRun program(window_run(), {"--scale", "1"});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    auto at = program.await(main_menu_printed(), 0);
    ASSERT_TRUE(at);
    ASSERT_EQ(program.press("F" + std::to_string(k)), "");
    at = program.await(category_printed(headless, k), *at + 1);
    ASSERT_TRUE(at);
    ASSERT_EQ(program.press("F4"), "");
    ASSERT_TRUE(
        program.await({"state EntryRunning " + std::to_string(k) + " 4", "state Halted"}, *at + 1));
    EXPECT_EQ(program.await_picture(shot("closing")), "") << "the closing screen";

    EXPECT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
        << "kuimaru ended at the halt";
    EXPECT_EQ(testing::difference(testing::capture_window(program.window()),
                                  console::read_png(shot("closing"))),
              "")
        << "the closing screen did not stay";
    ASSERT_EQ(testing::close_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }
}

// Esc is no key of the menu: pressed there, nothing happens. Once the closing screen has
// halted the program, Esc closes the window as Alt+F4 does, after F5, still no press, has
// changed nothing.
TEST_F(WindowProgram, EscClosesTheWindowOnlyOnceTheClosingScreenHasHalted) {
  const auto headless =
      run_headless(headless_main_menu() + testing::into_category_prompted(1) +
                   "press F4\nuntil Halted\nshot " + shot("closing").string() + "\n");
  WindowRun program(window_run(), {"--scale", "1"});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  auto at = program.await(main_menu_printed(), 0);
  ASSERT_TRUE(at);
  ASSERT_EQ(program.press("Escape"), "");
  ASSERT_EQ(program.press("F1"), "");
  at = program.await(category_printed(headless, 1), *at + 1);
  ASSERT_TRUE(at) << "Esc on the main menu did something";
  ASSERT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt);
  ASSERT_EQ(program.press("F4"), "");
  at = program.await({"state EntryRunning 1 4", "state Halted"}, *at + 1);
  ASSERT_TRUE(at);
  EXPECT_EQ(program.await_picture(shot("closing")), "");
  ASSERT_EQ(program.press("F5"), "");
  ASSERT_EQ(program.press("Escape"), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  const auto trace = program.trace();
  EXPECT_EQ(trace.size(), *at + 1) << "the flow acted after the halt: " << trace.back().text;
}

// A left click on a key cap that the screen shows is a press of its key, taken as the
// keyboard's press is, at scale 1 and at a whole factor above it; anywhere else a click is
// nothing. The walk ends on the closing screen, whose window then closes.
TEST_F(WindowProgram, AClickOnAKeyCapShownIsAPressOfItsKey) {
  const testing::KeyCapClicks clicks(folder_);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    WindowRun program(window_run(), {"--scale", std::to_string(scale)});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    ASSERT_TRUE(clicks.walk(program, scale));
    ASSERT_EQ(testing::close_window(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }
}

// SIGTERM, SIGINT and SIGHUP each end the program as the close button does, whether it pauses
// with no key armed or twinkles waiting for one.
TEST_F(WindowProgram, EachEndSignalEndsItWithExitZero) {
  // clang-format off
  const struct { const char* moment; std::vector<std::string> awaited; } moments[] = {
      {"the opening's first pause", {"state Opening", "wait 200"}},
      {"the main menu's twinkle",   main_menu_printed()},
  };
  // clang-format on
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const auto& moment : moments) {
      SCOPED_TRACE(std::string(moment.moment) + ", signal " + std::to_string(signal));
      WindowRun program(window_run(), {"--scale", "1"});
      ASSERT_TRUE(program.process().started()) << program.process().failure();
      ASSERT_TRUE(program.await(moment.awaited, 0));
      program.process().signal(signal);
      EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
    }
  }
}

// A display on a TCP port of this machine that leads to the test's X server, the connections
// it accepts held until `release` and then passed on in both directions, until `~` ends it.
class HeldDisplay {
 public:
  HeldDisplay() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // X display n listens on port 6000 + n.
    for (number_ = 100; number_ < 200; ++number_) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + number_));
      if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    }
    if (number_ == 200 || ::listen(listener_, 8) != 0) number_ = -1;
    if (::pipe2(stop_, O_CLOEXEC) != 0) number_ = -1;
  }
  ~HeldDisplay() {
    if (forwarder_.joinable()) {
      [[maybe_unused]] const auto written = ::write(stop_[1], "", 1);
      forwarder_.join();
    }
    close_connections();
    for (const int descriptor : {listener_, stop_[0], stop_[1]}) ::close(descriptor);
  }
  HeldDisplay(const HeldDisplay&) = delete;
  HeldDisplay& operator=(const HeldDisplay&) = delete;

  // The DISPLAY that names it; empty when no port could be taken.
  std::string name() const { return number_ < 0 ? "" : "127.0.0.1:" + std::to_string(number_); }

  // Whether a client has connected within the deadline.
  bool await_client() {
    pollfd incoming{listener_, POLLIN, 0};
    if (::poll(&incoming, 1, static_cast<int>(testing::patience.count() * 1000)) != 1) return false;
    accept_one();
    return true;
  }

  // From now on every connection is passed on to the test's X server.
  void release() {
    forwarder_ = std::thread([this] { forward(); });
  }

 private:
  void accept_one() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string display = std::getenv("DISPLAY");
    const std::string path = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(server);
      ::close(client);
      return;
    }
    pairs_.push_back({client, server});
  }

  void forward() {
    for (;;) {
      std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const auto& [client, server] : pairs_) {
        watched.push_back({client, POLLIN, 0});
        watched.push_back({server, POLLIN, 0});
      }
      if (::poll(watched.data(), watched.size(), -1) < 0) continue;
      if (watched[0].revents) break;
      if (watched[1].revents) accept_one();
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (!watched[i].revents) continue;
        auto& pair = pairs_[(i - 2) / 2];
        const int from = watched[i].fd, to = from == pair[0] ? pair[1] : pair[0];
        // A connection that one side ends is ended for both.
        if (!pass_on(from, to)) {
          ::close(pair[0]);
          ::close(pair[1]);
          pairs_.erase(pairs_.begin() + std::ptrdiff_t((i - 2) / 2));
          break;
        }
      }
    }
  }

  void close_connections() {
    for (const auto& [client, server] : pairs_) {
      ::close(client);
      ::close(server);
    }
    pairs_.clear();
  }

  // Whether what `from` had to read has reached `to`.
  static bool pass_on(int from, int to) {
    char buffer[65536];
    const auto got = ::read(from, buffer, sizeof buffer);
    if (got <= 0) return false;
    for (ssize_t sent = 0, put; sent < got; sent += put) {
      put = ::send(to, buffer + sent, std::size_t(got - sent), MSG_NOSIGNAL);
      if (put <= 0) return false;
    }
    return true;
  }

  int listener_ = -1;
  int number_ = -1;
  int stop_[2] = {-1, -1};
  std::vector<std::array<int, 2>> pairs_;
  std::thread forwarder_;
};

// A signal that comes while the window is still being opened (the program waits for the X
// server's answer to its connection) ends the program with exit 0 once the window is up.
TEST_F(WindowProgram, AnEndSignalDuringTheStartEndsItWithExitZero) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    HeldDisplay display;
    ASSERT_NE(display.name(), "") << "no free port for a display";
    testing::WindowRunOptions run = window_run();
    run.start.insert(run.start.begin(), {"env", "DISPLAY=" + display.name()});
    WindowRun program(run, {"--scale", "1"});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    ASSERT_TRUE(display.await_client()) << program.output();
    program.process().signal(signal);
    display.release();
    EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
  }
}

// Lines of text, the last one whole or not.
std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         (text.empty() || text.ends_with('\n') ? 0 : 1);
}

// A window destroyed from outside is a close in every state, whether it is destroyed itself or
// through a parent it was reparented into: exit 0, at most one line said.
TEST_F(WindowProgram, AWindowDestroyedFromOutsideIsAClose) {
  const auto headless = run_headless(headless_main_menu() + testing::into_category_prompted(1));
  const std::vector<std::string> in_category = category_printed(headless, 1);
  const std::vector<std::string> halted = {"state EntryRunning 1 4", "state Halted"};
  struct Step {
    std::string key;
    std::vector<std::string> awaited;
  };
  // clang-format off
  const struct { const char* state; std::vector<Step> steps; } cases[] = {
      {"the opening",        {{"", {"state Opening"}}}},
      {"the main menu",      {{"", main_menu_printed()}}},
      {"a category menu",    {{"", main_menu_printed()}, {"F1", in_category}}},
      {"the closing screen", {{"", main_menu_printed()}, {"F1", in_category}, {"F4", halted}}},
  };
  const struct { const char* way; std::string (*destroy)(const std::string&); } ways[] = {
      {"destroyed",                    testing::destroy_window},
      {"destroyed through its parent", testing::destroy_through_parent},
  };
  // clang-format on
  for (const auto& way : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.state) + ", " + way.way);
      WindowRun program(window_run(), {"--scale", "1"});
      ASSERT_TRUE(program.process().started()) << program.process().failure();
      std::size_t at = 0;
      for (const auto& step : c.steps) {
        if (!step.key.empty()) {
          ASSERT_EQ(program.press(step.key), "");
        }
        const auto found = program.await(step.awaited, at);
        ASSERT_TRUE(found);
        at = *found + 1;
      }
      ASSERT_EQ(way.destroy(program.window()), "");
      EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
      EXPECT_LE(line_count(program.output()), 1u) << program.output();
    }
  }
}

// Under a window manager, the window or its frame destroyed from outside is a close: the
// program ends with exit 0 at once, never waiting on the window that is gone. (It once waited
// there for ever, about one time in two.)
TEST_F(WindowProgram, UnderAWindowManagerAWindowOrItsFrameDestroyedFromOutsideIsAClose) {
  const testing::XServer desktop(1280, 1024, testing::WindowManager::Openbox);
  ASSERT_EQ(desktop.failure(), "");
  constexpr int runs = 6;
  for (const bool frame : {false, true}) {
    for (int run = 1; run <= runs; ++run) {
      SCOPED_TRACE(std::string(frame ? "its frame" : "the window") + ", run " +
                   std::to_string(run));
      WindowRun program(window_run(), {"--scale", "1"});
      ASSERT_TRUE(program.process().started()) << program.process().failure();
      ASSERT_TRUE(program.await(main_menu_printed(), 0));
      const std::string destroyed = frame ? testing::frame_of(program.window()) : program.window();
      ASSERT_NE(destroyed, "") << "the window has no frame";
      ASSERT_EQ(testing::destroy_window(destroyed), "");
      EXPECT_EQ(program.process().wait_for_exit(std::chrono::seconds(10)), 0) << program.output();
      EXPECT_LE(line_count(program.output()), 1u) << program.output();
    }
  }
}

// The display's connection killed from outside, or its server ending, ends the program with
// one line that says so, and exit 1.
TEST_F(WindowProgram, ALostDisplayConnectionIsOneLine) {
  for (const bool server_ends : {false, true}) {
    SCOPED_TRACE(server_ends ? "the server ends" : "the connection is killed");
    std::optional<testing::XServer> own_server;
    if (server_ends) {
      own_server.emplace(1280, 1024, testing::WindowManager::Absent);
      ASSERT_EQ(own_server->failure(), "");
    }
    const std::string display = std::getenv("DISPLAY");
    WindowRun program(window_run(), {"--scale", "1"});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    ASSERT_TRUE(program.await(main_menu_printed(), 0));
    if (server_ends)
      own_server.reset();
    else
      ASSERT_EQ(testing::kill_client(program.window()), "");
    EXPECT_EQ(program.process().wait_for_exit(), 1);
    EXPECT_EQ(program.output(), "kuimaru: lost the connection to display \"" + display +
                                    "\": the X server ended or closed it\n");
  }
}

// Resized from outside to a size it cannot draw at, or larger than every display together,
// the window goes back to the last size it drew, where the screen stays as it was, and the
// program goes on, never holding the memory that such a size takes (a 16384 x 16384 window's
// pixels are a gigabyte).
TEST_F(WindowProgram, ASizeTooLargeToDrawKeepsTheLastOne) {
  run_headless(headless_main_menu() + "shot " + shot("main-menu").string() + "\n");
  constexpr long most_resident_kib = 256 * 1024;
  for (const int size : {32767, 23000, 16384}) {
    SCOPED_TRACE(std::to_string(size) + " x " + std::to_string(size));
    WindowRun program(window_run(), {"--scale", "1"});
    ASSERT_TRUE(program.process().started()) << program.process().failure();
    const auto at = program.await(main_menu_printed(), 0);
    ASSERT_TRUE(at);
    ASSERT_EQ(testing::resize_window(program.window(), size, size), "");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (testing::window_size(program.window()) != std::pair{640, 432} &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(testing::window_size(program.window()), (std::pair{640, 432}));
    EXPECT_EQ(program.process().wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
        << program.output();
    EXPECT_EQ(program.await_picture(shot("main-menu")), "");
    ASSERT_EQ(program.press("F1"), "");
    EXPECT_TRUE(program.await({"press F1 taken", category_waiting(1)}, *at + 1));
    ASSERT_EQ(testing::close_window(program.window()), "");
    const testing::Ended ended = program.process().wait_for_end();
    EXPECT_EQ(ended.status, 0) << program.output();
    EXPECT_LT(ended.max_resident_kib, most_resident_kib);
    EXPECT_EQ(program.output(), "");
  }
}

// Window managers that read only WM_NAME find the caption in compound text; the UTF-8 name is
// there for the others.
TEST_F(WindowProgram, TheLegacyNameIsTheCaptionInCompoundText) {
  WindowRun program(window_run(), {"--scale", "1"});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  ASSERT_TRUE(program.await({"state Opening"}, 0));
  EXPECT_EQ(testing::legacy_window_name(program.window()),
            std::string("COMPOUND_TEXT: ") + caption);
  ASSERT_EQ(testing::close_window(program.window()), "");
  EXPECT_EQ(program.process().wait_for_exit(), 0) << program.output();
}

// Whether `folder` holds at least `count` frames within the deadline.
bool await_frames(const fs::path& folder, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    std::error_code error;
    std::size_t frames = 0;
    for (const auto& file : fs::directory_iterator(folder, error))
      frames += file.path().extension() == ".png" ? 1 : 0;
    if (frames >= count) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Headless, a signal ends the run where it stands, cut short before its script is used up:
// exit 128 + the signal, every frame recorded so far a whole picture, no temporary file left,
// and the trace whole up to its last line.
TEST_F(WindowProgram, AnEndSignalEndsAHeadlessRecordingWhole) {
  // A wait for a category that is never entered keeps the run recording for a long time.
  write_file(folder_ / "script", "until CategoryWaiting 3\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const fs::path frames = folder_ / ("frames-" + std::to_string(signal));
    const fs::path trace = folder_ / ("trace-" + std::to_string(signal));
    testing::Process program(
        {(folder_ / "kuimaru").string(), "--headless", "--script", (folder_ / "script").string(),
         "--record", frames.string(), "--trace", trace.string()},
        {.folder = folder_, .log = folder_ / "kuimaru.log"});
    ASSERT_TRUE(program.started()) << program.failure();
    ASSERT_TRUE(await_frames(frames, 3));
    program.signal(signal);
    EXPECT_EQ(program.wait_for_exit(), 128 + signal) << testing::file_text(folder_ / "kuimaru.log");
    EXPECT_EQ(testing::file_text(folder_ / "kuimaru.log"), "");
    std::size_t count = 0;
    for (const auto& frame : fs::directory_iterator(frames)) {
      ++count;
      EXPECT_EQ(frame.path().extension(), ".png") << frame.path();
      EXPECT_EQ(console::read_png(frame.path()).width, console::picture_width) << frame.path();
    }
    EXPECT_GE(count, 3u);
    const std::string text = testing::file_text(trace);
    EXPECT_TRUE(text.ends_with('\n')) << "the trace was cut";
    EXPECT_NE(text.find("state Opening"), std::string::npos);
  }
}

// With long pause units the twinkle's pause lasts 10 of them; a press that arrives during it
// begins the transition at once, not when the pause would have ended. The program's own clock
// says so, whatever the machine's speed: the press is taken before the pause it came in is up.
TEST_F(WindowProgram, APressDuringTheTwinklesPauseIsTakenAtOnce) {
  // Long enough for a press sent as a pause begins to arrive within it on any machine, short
  // enough for the opening's 320 units to pass within the test's deadline.
  constexpr int pause_unit_ms = 100;
  constexpr int opening_units = 320;
  WindowRun program(window_run(),
                    {"--scale", "1", "--pause-unit-ms", std::to_string(pause_unit_ms)});
  ASSERT_TRUE(program.process().started()) << program.process().failure();
  ASSERT_EQ(testing::focus(program.window()), "");
  const auto pause =
      program.await({"state MainMenuWaiting", "wait 10"}, 0,
                    patience + std::chrono::milliseconds(opening_units * pause_unit_ms));
  ASSERT_TRUE(pause);
  ASSERT_EQ(program.press("F1"), "");
  const auto taken = program.await({"press F1 taken"}, *pause + 1);
  ASSERT_TRUE(taken);

  const auto trace = program.trace();
  ASSERT_GT(trace.size(), *taken + 1);
  EXPECT_EQ(trace[*taken + 1].text, "state CategoryTransition 1");
  std::size_t last_pause = *taken;
  while (last_pause > 0 && !trace[last_pause].text.starts_with("wait ")) --last_pause;
  const int units = std::stoi(trace[last_pause].text.substr(5));
  EXPECT_LT(trace[*taken].ms, trace[last_pause].ms + units * pause_unit_ms)
      << "the press came in the pause \"" << trace[last_pause].text << "\" at "
      << trace[last_pause].ms << " ms and was taken at " << trace[*taken].ms << " ms";
}

}  // namespace
}  // namespace kuimaru
