// An end signal ends the kuimaru executable even where it blocks: on a trace that no one reads,
// on a FIFO that no one opens, on a display that never answers or has stopped, headless and in
// the window. What it wrote so far is kept.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

// Whether the main thread of process `pid` is blocked in the kernel where `where` names (its
// wait channel, as /proc shows it, holds that name: kernels differ around it) within the
// deadline.
bool blocks_in(pid_t pid, const std::string& where) {
  const fs::path channel = fs::path("/proc") / std::to_string(pid) / "wchan";
  const auto deadline = std::chrono::steady_clock::now() + testing::patience;
  while (testing::file_text(channel).find(where) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A pipe that holds one page, so that a trace fills it at once.
struct SmallPipe {
  SmallPipe() {
    if (::pipe2(ends, O_CLOEXEC) == 0) ::fcntl(ends[0], F_SETPIPE_SZ, 4096);
  }
  ~SmallPipe() {
    for (const int end : ends) ::close(end);
  }
  SmallPipe(const SmallPipe&) = delete;
  SmallPipe& operator=(const SmallPipe&) = delete;

  // Everything it holds, once its writer has gone.
  std::string drained() {
    ::close(std::exchange(ends[1], -1));
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
  }

  int ends[2] = {-1, -1};
};

// An X display on a port of this machine that takes connections and never answers them.
struct SilentDisplay {
  SilentDisplay() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // X display n listens on port 6000 + n.
    for (number = 100; number < 200; ++number) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
      if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    }
    if (number == 200 || ::listen(listener, 8) != 0) number = -1;
  }
  ~SilentDisplay() { ::close(listener); }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  // Whether a client has connected within the deadline (the system takes the connection).
  bool await_client() const {
    pollfd incoming{listener, POLLIN, 0};
    return ::poll(&incoming, 1, static_cast<int>(testing::patience.count() * 1000)) == 1;
  }

  int listener = -1;
  int number = -1;
};

class EndSignals : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }

  // kuimaru with `options`, never on a Wayland desktop, its DISPLAY `display` if given, in the
  // locale `locale`.
  testing::Process start(const std::vector<std::string>& options,
                         std::vector<std::pair<int, int>> descriptors = {},
                         const std::string& display = "", const std::string& locale = "C") const {
    std::vector<std::string> arguments = {"env", "-u", "WAYLAND_DISPLAY", "LC_ALL=" + locale};
    if (!display.empty()) arguments.push_back("DISPLAY=" + display);
    arguments.push_back(testing::kuimaru_executable().string());
    arguments.insert(arguments.end(), options.begin(), options.end());
    return testing::Process(arguments,
                            {.log = folder_ / "log", .descriptors = std::move(descriptors)});
  }

  std::string log() const { return testing::file_text(folder_ / "log"); }

  // Whether the trace file shows `line` within the deadline.
  bool trace_shows(const std::string& line) const {
    return testing::wait_until([&] {
      return testing::file_text(folder_ / "trace").find(line + "\n") != std::string::npos;
    });
  }

  const fs::path folder_ = testing::fresh_folder("end-signals");
};

std::string cut_short_line(int signal, bool japanese = false) {
  if (japanese) {
    return std::string("kuimaru: ディスプレイ、パイプ、FIFO のいずれかを待っている間に SIG") +
           ::sigabbrev_np(signal) + " で終了しました。書き込んでいなかった分は失われました\n";
  }
  return std::string("kuimaru: ended by SIG") + ::sigabbrev_np(signal) +
         " while blocked (on the display, a pipe or a FIFO); what was not yet written is lost\n";
}

// A trace into a pipe that no one reads blocks the run once the pipe is full, one into a FIFO
// that no one opens for reading blocks its opening: a signal ends the run all the same, with
// the lines that reached the pipe kept. Headless the run is cut short (128 + the signal); for a
// window, being asked to end is the normal end (0).
TEST_F(EndSignals, EndARunWhoseTraceBlocks) {
  enum class Blocker { FullPipe, UnopenedFifo };
  struct Case {
    const char* name;
    bool window;
    Blocker blocker;
    int signal;
    bool japanese = false;
  };
  // clang-format off
  const Case cases[] = {
      {"headless, a full pipe",         false, Blocker::FullPipe,     SIGTERM},
      {"headless, a full pipe",         false, Blocker::FullPipe,     SIGINT},
      {"headless, a full pipe",         false, Blocker::FullPipe,     SIGHUP},
      {"headless, an unopened FIFO",    false, Blocker::UnopenedFifo, SIGTERM},
      {"in the window, a full pipe",    true,  Blocker::FullPipe,     SIGTERM},
      {"in the window, an unopened FIFO", true, Blocker::UnopenedFifo, SIGHUP},
      {"headless, a full pipe, Japanese", false, Blocker::FullPipe,   SIGTERM, true},
  };
  // clang-format on
  const testing::XServer server(1280, 1024, testing::WindowManager::Absent);
  ASSERT_EQ(server.failure(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", SIG" + ::sigabbrev_np(c.signal));
    SmallPipe pipe;
    const fs::path fifo = folder_ / "fifo";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> options = {c.window ? "--scale=1" : "--headless", "--trace"};
    std::vector<std::pair<int, int>> descriptors;
    if (c.blocker == Blocker::FullPipe) {
      options.emplace_back("-");
      descriptors.emplace_back(pipe.ends[1], 1);
    } else {
      options.push_back(fifo.string());
    }
    auto program = start(options, descriptors, "", c.japanese ? "ja_JP.UTF-8" : "C");
    ASSERT_TRUE(program.started()) << program.failure();
    ASSERT_TRUE(blocks_in(program.pid(),
                          c.blocker == Blocker::FullPipe ? "pipe_write" : "wait_for_partner"))
        << log();
    program.signal(c.signal);
    EXPECT_EQ(program.wait_for_exit(), c.window ? 0 : 128 + c.signal) << log();
    EXPECT_EQ(log(), cut_short_line(c.signal, c.japanese));
    if (c.blocker == Blocker::FullPipe) {
      EXPECT_TRUE(pipe.drained().starts_with("state Opening\n"));
    } else {
      EXPECT_TRUE(fs::is_fifo(fifo));
    }
  }
}

// A display that takes the connection and never answers holds the window's opening: a signal
// ends it, and for a window being asked to end is the normal end.
TEST_F(EndSignals, EndAWindowWhoseDisplayNeverAnswers) {
  const SilentDisplay display;
  ASSERT_GE(display.number, 0) << "no free port for a display";
  auto program = start({"--scale", "1"}, {}, "127.0.0.1:" + std::to_string(display.number));
  ASSERT_TRUE(program.started()) << program.failure();
  ASSERT_TRUE(display.await_client()) << log();
  program.signal(SIGINT);
  EXPECT_EQ(program.wait_for_exit(), 0) << log();
  EXPECT_EQ(log(), cut_short_line(SIGINT));
}

// An X server that stops (here by SIGSTOP) answers nothing more, not even the window's
// closing: a signal ends the program all the same, with the trace it wrote.
TEST_F(EndSignals, EndAWindowWhoseServerHasStopped) {
  const testing::XServer server(1280, 1024, testing::WindowManager::Absent);
  ASSERT_EQ(server.failure(), "");
  auto program = start({"--scale", "1", "--trace", (folder_ / "trace").string()});
  ASSERT_TRUE(program.started()) << program.failure();
  ASSERT_TRUE(trace_shows("state MainMenuWaiting")) << log();
  server.signal(SIGSTOP);
  program.signal(SIGTERM);
  const auto code = program.wait_for_exit();
  server.signal(SIGCONT);
  EXPECT_EQ(code, 0) << log();
  EXPECT_TRUE(testing::file_text(folder_ / "trace").starts_with("state Opening\n"));
}

}  // namespace
}  // namespace kuimaru
