/* The floor under the window's figures: the least an X client does to show a picture. It opens
   a bare window of 640 x 432, puts one image filling it (the blue of palette entry 1) when the
   window is first exposed, says "shown" on standard output, and waits until it is asked to
   end (SIGTERM, exit status 0).

     xlib_window [--twinkle]

   With --twinkle it then puts a 7 x 7 image ten times a second, as the main menu's twinkle
   shows the changed pixels of the mascot's eye at each of its pauses, each put sent at once
   and followed by a line "put" on standard output, as kuimaru writes its trace at each show:
   the baseline of a waiting main menu. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { width = 640, height = 432, eye = 7 };
static const uint32_t picture_colour = 0x0000AA;
static const uint32_t eye_colours[2] = {0xFFFFFF, 0x000000};
static const long twinkle_interval_ms = 100;

static volatile sig_atomic_t asked_to_end = 0;

static void ask_to_end(int signal) {
  (void)signal;
  asked_to_end = 1;
}

static XImage* filled_image(Display* display, int w, int h, uint32_t colour) {
  uint32_t* pixels = malloc(sizeof(uint32_t) * (size_t)w * (size_t)h);
  if (!pixels) return NULL;
  for (int i = 0; i < w * h; ++i) pixels[i] = colour;
  const int screen = DefaultScreen(display);
  return XCreateImage(display, DefaultVisual(display, screen),
                      (unsigned)DefaultDepth(display, screen), ZPixmap, 0, (char*)pixels,
                      (unsigned)w, (unsigned)h, 32, 0);
}

static Window open_window(Display* display) {
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width,
                                            height, 0, 0, WhitePixel(display, screen));
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, (const unsigned char*)&pid, 1);
  XStoreName(display, window, "baseline");
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  return window;
}

/* Handles what has arrived; true at the window's first exposure. */
static int exposed(Display* display) {
  int seen = 0;
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose) seen = 1;
  }
  return seen;
}

/* Waits for the X connection until `timeout_ms` (-1: no end), a signal ending the wait; true
   when the server has sent something. Whatever was asked of the server is sent already. */
static int wait_for_events(Display* display, long timeout_ms, const sigset_t* unblocked) {
  struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
  struct timespec timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000};
  const int ready = ppoll(&connection, 1, timeout_ms < 0 ? NULL : &timeout, unblocked);
  if (ready < 0 && errno != EINTR) {
    perror("xlib_window: poll");
    exit(1);
  }
  return ready > 0;
}

static int say(const char* line) {
  return puts(line) >= 0 && fflush(stdout) == 0;
}

int main(int argc, char** argv) {
  const int twinkle = argc == 2 && strcmp(argv[1], "--twinkle") == 0;
  if (argc > 1 && !twinkle) {
    fputs("usage: xlib_window [--twinkle]\n", stderr);
    return 2;
  }
  /* SIGTERM ends only a wait: blocked everywhere else. */
  sigset_t term, unblocked;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &unblocked);
  signal(SIGTERM, ask_to_end);

  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fputs("xlib_window: cannot reach the X server\n", stderr);
    return 1;
  }
  const Window window = open_window(display);
  XImage* picture = filled_image(display, width, height, picture_colour);
  XImage* eyes[2] = {filled_image(display, eye, eye, eye_colours[0]),
                     filled_image(display, eye, eye, eye_colours[1])};
  if (!picture || !eyes[0] || !eyes[1]) {
    fputs("xlib_window: no memory for its images\n", stderr);
    return 1;
  }
  const GC gc = DefaultGC(display, DefaultScreen(display));
  XFlush(display);
  while (!asked_to_end && !exposed(display)) wait_for_events(display, -1, &unblocked);
  XPutImage(display, window, gc, picture, 0, 0, 0, 0, width, height);
  XSync(display, False);
  if (!say("shown")) return 1;
  for (int turn = 0; !asked_to_end;) {
    if (wait_for_events(display, twinkle ? twinkle_interval_ms : -1, &unblocked)) {
      exposed(display);
      continue;
    }
    if (!twinkle || asked_to_end) continue;
    XPutImage(display, window, gc, eyes[turn], 0, 0, 560, 300, eye, eye);
    XFlush(display);
    if (!say("put")) return 1;
    turn = !turn;
  }
  XCloseDisplay(display);
  return 0;
}
