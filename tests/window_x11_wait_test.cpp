// The SDL window's wait on its X connection, on an X server of the test's own: it ends for
// what has come from the server, wherever Xlib holds it, and for its wake.

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "console/platform/sdl/x11_window.hpp"
#include "tests/support/x_display.hpp"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace kuimaru::console {
namespace {

// Long enough for the server on any machine; a wait that misses its event runs to it.
constexpr int patience_ms = 10000;

class X11Wait : public testing::XDisplayTest {
 protected:
  void SetUp() override {
    XDisplayTest::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("x11 wait", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    display_ = info.info.x11.display;
    x_window_ = info.info.x11.window;
    ASSERT_TRUE(connection_.take(window_));
    // What the window's start brought is SDL's; the waits begin with nothing come and nothing
    // unsent.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    drop_what_came();
    ASSERT_FALSE(connection_.events_read());
  }

  void TearDown() override {
    connection_.release();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Every request answered, and what came with the answers dropped.
  void drop_what_came() const {
    XSync(display_, False);
    XEvent event;
    while (XQLength(display_) > 0) XNextEvent(display_, &event);
  }

  // A message to the window from another client, on the window's connection, unread, once
  // this returns.
  void message_from_another_client() const {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = x_window_;
    message.xclient.format = 32;
    message.xclient.message_type = XInternAtom(other, "KUIMARU_TEST", False);
    XSendEvent(other, x_window_, False, NoEventMask, &message);
    XSync(other, False);
    XCloseDisplay(other);
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    ASSERT_EQ(::poll(&connection, 1, patience_ms), 1);
    ASSERT_FALSE(connection_.events_read());
  }

  X11Connection connection_;
  SDL_Window* window_ = nullptr;
  Display* display_ = nullptr;
  ::Window x_window_ = 0;
};

TEST_F(X11Wait, EndsForWhatCameWhetherARequestWasUnsentOrNot) {
  for (const bool unsent : {false, true}) {
    SCOPED_TRACE(unsent ? "a request unsent" : "nothing unsent");
    message_from_another_client();
    // The request's flush reads the message into Xlib's queue, off the connection.
    if (unsent) XNoOp(display_);
    EXPECT_TRUE(connection_.wait(patience_ms));
    drop_what_came();
  }
}

TEST_F(X11Wait, EndsAtItsWakeWithNothingCome) {
  std::thread waker([this] { connection_.wake(); });
  waker.join();
  EXPECT_FALSE(connection_.wait(std::nullopt));
}

}  // namespace
}  // namespace kuimaru::console
