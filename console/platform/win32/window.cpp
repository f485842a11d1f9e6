// The real window on Windows, drawn with plain Win32 calls: the screen scaled by a whole
// factor, centred on black, redrawn where it changed; F1 to F5 from the keyboard.

#include "console/window.hpp"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/end_signals.hpp"
#include "console/message.hpp"
#include "console/platform/win32/resources.h"
#include "console/platform/win32/system_message.hpp"
#include "console/screen.hpp"
#include "console/window_clock.hpp"
#include "console/window_layout.hpp"
#include "console/window_opening.hpp"

namespace kuimaru::console {
namespace {

constexpr const wchar_t* caption = L"杭丸体験版";
constexpr const wchar_t* window_class_name = L"kuimaru";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD window_ex_style = 0;
constexpr UINT default_dpi = USER_DEFAULT_SCREEN_DPI;

// The per-monitor DPI calls exist from Windows 10 on; older systems get the system-wide
// awareness and the frame of the default density.
template <typename Function>
Function* user32_function(const char* name) {
  return reinterpret_cast<Function*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// shcore.dll's SetProcessDpiAwareness, the per-monitor awareness of Windows 8.1, whose
// header mingw-w64 keeps apart; its value PROCESS_PER_MONITOR_DPI_AWARE is 2.
using SetProcessDpiAwarenessFunction = HRESULT WINAPI(int awareness);
constexpr int process_per_monitor_dpi_aware = 2;

bool per_monitor_aware_as_on_windows_8_1() {
  const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!shcore) return false;
  auto* set_awareness = reinterpret_cast<SetProcessDpiAwarenessFunction*>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
  // shcore stays loaded: the awareness is the process's from now on.
  return set_awareness && SUCCEEDED(set_awareness(process_per_monitor_dpi_aware));
}

// Asked for before the first window: Windows then hands over real pixels, never blurs them,
// on every monitor. Each system gets the most it has: per monitor with the frame scaled too
// (Windows 10 1703), per monitor (Windows 10 1607, then 8.1), else the system-wide density.
void become_dpi_aware() {
  if (auto* set_context = user32_function<decltype(SetProcessDpiAwarenessContext)>(
          "SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
        set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
      return;
  }
  if (per_monitor_aware_as_on_windows_8_1()) return;
  SetProcessDPIAware();
}

UINT window_dpi(HWND window) {
  static auto* const get_dpi = user32_function<decltype(GetDpiForWindow)>("GetDpiForWindow");
  const UINT dpi = get_dpi ? get_dpi(window) : 0;
  return dpi ? dpi : default_dpi;
}

// The outer size of a window whose client area is `width` x `height`, frame included.
SIZE window_size_for_client(int width, int height, UINT dpi) {
  static auto* const adjust =
      user32_function<decltype(AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, width, height};
  if (!adjust || !adjust(&rect, window_style, FALSE, window_ex_style, dpi))
    AdjustWindowRectEx(&rect, window_style, FALSE, window_ex_style);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The largest whole factor whose window, frame included, fits `area`.
int scale_fitting_area(const RECT& area, UINT dpi) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  int scale = 1;
  for (;;) {
    const SIZE bigger =
        window_size_for_client(picture_width * (scale + 1), picture_height * (scale + 1), dpi);
    if (bigger.cx > width || bigger.cy > height) return scale;
    ++scale;
  }
}

RECT win32_rect(PixelRect area) {
  return {area.x0, area.y0, area.x1, area.y1};
}

// An event that wakes the window's wait; it outlives whatever may still set it.
class WakeEvent {
 public:
  WakeEvent() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WakeEvent() {
    if (handle_) CloseHandle(handle_);
  }
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

class Window final : public Backend {
 public:
  Window() {
    end_signals_.wake_with([event = end_event_.handle()] { SetEvent(event); });
  }
  ~Window() override { close(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Throws std::runtime_error with the reason when the window cannot be made.
  void open(const WindowOptions& options) {
    if (options.scale && *options.scale < 1) {
      throw std::runtime_error("the scale " + std::to_string(*options.scale) +
                               " is not a whole factor of at least 1");
    }
    if (!end_event_.handle())
      throw std::runtime_error(with_last_error(localized("cannot make an event")));
    become_dpi_aware();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!register_class(instance))
      throw std::runtime_error(with_last_error(localized("cannot register the window class")));
    window_ = CreateWindowExW(window_ex_style, window_class_name, caption, window_style,
                              CW_USEDEFAULT, CW_USEDEFAULT, picture_width, picture_height, nullptr,
                              nullptr, instance, this);
    if (!window_) throw std::runtime_error(with_last_error(localized("cannot make the window")));
    fullscreen_fit_ = options.fullscreen_fit;

    const UINT dpi = window_dpi(window_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const bool area_known =
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // A scale asked for that does not fit the work area would put the key bar off the screen.
    const OpeningScale opening =
        opening_scale(options.scale, area_known ? scale_fitting_area(monitor.rcWork, dpi)
                                                : options.scale.value_or(1));
    if (opening.reduced)
      std::cerr << reduced_scale_notice(*options.scale, opening.scale) << std::endl;
    const int scale = opening.scale;
    const SIZE size = window_size_for_client(picture_width * scale, picture_height * scale, dpi);
    int x = 0, y = 0;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (area_known) {
      // Centred on the work area, its top left corner kept on it.
      const RECT& area = monitor.rcWork;
      x = std::max(area.left, area.left + (area.right - area.left - size.cx) / 2);
      y = std::max(area.top, area.top + (area.bottom - area.top - size.cy) / 2);
    } else {
      flags |= SWP_NOMOVE;
    }
    SetWindowPos(window_, nullptr, x, y, size.cx, size.cy, flags);
    ShowWindow(window_, SW_SHOWNORMAL);
    if (options.fullscreen) switch_fullscreen();
    SetForegroundWindow(window_);
    UpdateWindow(window_);
  }

  double now_ms() const override { return clock_.now_ms(); }

  void show(const Picture& picture, const TextLayer& text, PixelRect damage) override {
    if (!window_ || damage.empty()) return;
    compose(picture, text, damage, frame_.data());
    fit_scaling(window_);
    const RECT changed = win32_rect(scaling_.window_area(damage));
    InvalidateRect(window_, &changed, FALSE);
    UpdateWindow(window_);
  }

  void poll(std::deque<int>& presses) override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    presses.insert(presses.end(), pressed_.begin(), pressed_.end());
    pressed_.clear();
  }

  void wait(std::optional<double> deadline_ms, std::deque<int>& presses) override {
    if (!window_) return clock_.sleep_until(deadline_ms);
    const std::size_t pending = presses.size();
    poll(presses);
    while (!closed() && presses.size() == pending) {
      DWORD timeout_ms = INFINITE;
      if (deadline_ms) {
        const double left_ms = *deadline_ms - now_ms();
        if (left_ms <= 0) return;
        timeout_ms = static_cast<DWORD>(std::min<double>(std::ceil(left_ms), INFINITE - 1));
      }
      // Blocks until a message arrives, the time is up or an end is requested.
      const HANDLE end_event = end_event_.handle();
      MsgWaitForMultipleObjectsEx(1, &end_event, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      poll(presses);
    }
  }

  bool closed() const override { return close_requested_ || end_signals_.requested(); }
  bool can_wait_for_input() const override { return window_ != nullptr; }

  void halted() override { halted_ = true; }

  void close() override {
    if (!window_) return;
    const HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
  }

 private:
  static bool register_class(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, window_class_name, &existing)) return true;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Window::procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = nullptr;  // the whole client area is painted, black included
    window_class.lpszClassName = window_class_name;
    window_class.hIcon = load_icon(instance, SM_CXICON, SM_CYICON);
    window_class.hIconSm = load_icon(instance, SM_CXSMICON, SM_CYSMICON);
    return RegisterClassExW(&window_class) != 0;
  }

  static HICON load_icon(HINSTANCE instance, int width_metric, int height_metric) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(KUIMARU_ICON_ID), IMAGE_ICON,
                                         GetSystemMetrics(width_metric),
                                         GetSystemMetrics(height_metric), LR_DEFAULTCOLOR));
  }

  static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(l);
      SetWindowLongPtrW(handle, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window) return window->handle(handle, message, w, l);
    return DefWindowProcW(handle, message, w, l);
  }

  LRESULT handle(HWND handle, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_KEYDOWN:
        key_down(w, l);
        return 0;
      case WM_SYSKEYDOWN:
        if (w == VK_RETURN && !(l & (LPARAM{1} << 30))) {
          switch_fullscreen();
          return 0;
        }
        [[fallthrough]];
      case WM_SYSKEYUP:
        // F10 and a lone Alt would enter the menu loop, which holds the program's pauses
        // until the user leaves it; Alt+F4 goes on to close the window.
        if (w == VK_F10 || w == VK_MENU) return 0;
        break;
      case WM_SYSCHAR:
        if (w == L'\r') return 0;  // Alt+Enter, taken above: no beep
        break;
      case WM_SYSCOMMAND:
        if ((w & 0xFFF0) == SC_KEYMENU) return 0;
        break;
      case WM_CLOSE:
        // The program ends on its own terms; the window goes with it.
        close_requested_ = true;
        return 0;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(l);
        const SIZE smallest =
            window_size_for_client(picture_width, picture_height, window_dpi(handle));
        limits->ptMinTrackSize = {smallest.cx, smallest.cy};
        return 0;
      }
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(handle, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        paint(handle);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(handle, message, w, l);
  }

  void key_down(WPARAM key, LPARAM flags) {
    constexpr LPARAM held_before = LPARAM{1} << 30;  // set on the key's auto-repeats
    if (flags & held_before) return;
    if (key == VK_F11) return switch_fullscreen();
    // After the halt Esc closes the window, as Alt+F4 does.
    if (key == VK_ESCAPE && halted_) {
      close_requested_ = true;
      return;
    }
    if (key < VK_F1 || key > VK_F5) return;
    // With Alt or Ctrl held the key means something else to the system, never a press here.
    if ((GetKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000)) return;
    pressed_.push_back(static_cast<int>(key - VK_F1) + 1);
  }

  // Draws the damaged part of the client area from the kept screen: black around the
  // scaled screen, and the screen's pixels each a square of `scale` pixels.
  void paint(HWND handle) {
    PAINTSTRUCT paint{};
    const HDC device = BeginPaint(handle, &paint);
    fit_scaling(handle);
    const RECT screen = win32_rect(scaling_.screen_area());

    const auto black_brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const PixelRect& border : scaling_.borders()) {
      const RECT rect = win32_rect(border);
      RECT part{};
      if (IntersectRect(&part, &rect, &paint.rcPaint)) FillRect(device, &part, black_brush);
    }

    RECT part{};
    if (IntersectRect(&part, &screen, &paint.rcPaint)) draw_scaled(device, part);
    EndPaint(handle, &paint);
  }

  // Fullscreen or maximized, the window is larger than a whole factor allows: the screen
  // fills it, sharply scaled, unless the user chose the whole factor.
  void fit_scaling(HWND handle) {
    RECT client{};
    GetClientRect(handle, &client);
    scaling_.fit(client.right, client.bottom,
                 fullscreen_fit_ == FullscreenFit::Sharp && (fullscreen_ || IsZoomed(handle)));
  }

  // Alt+Enter and F11: the window covers its monitor, frameless, or goes back to where it was.
  void switch_fullscreen() {
    if (!fullscreen_) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      placement_.length = sizeof placement_;
      if (!GetWindowPlacement(window_, &placement_) ||
          !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
      fullscreen_ = true;
      SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
      fullscreen_ = false;
      SetWindowLongPtrW(window_, GWL_STYLE, window_style | WS_VISIBLE);
      SetWindowPlacement(window_, &placement_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    InvalidateRect(window_, nullptr, FALSE);
  }

  // Copies client pixels `part`, all inside the scaled screen, from the kept screen.
  void draw_scaled(HDC device, const RECT& part) {
    const int width = part.right - part.left, height = part.bottom - part.top;
    scaled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    scaling_.draw(frame_.data(), {part.left, part.top, part.right, part.bottom},
                  reinterpret_cast<std::byte*>(scaled_.data()),
                  std::ptrdiff_t{width} * std::ptrdiff_t{sizeof(Pixel)});
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = width;
    bitmap.bmiHeader.biHeight = -height;  // top row first
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;  // 0x00RRGGBB words are a 32-bit DIB's layout
    bitmap.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(device, part.left, part.top, static_cast<DWORD>(width),
                      static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height),
                      scaled_.data(), &bitmap, DIB_RGB_COLORS);
  }

  WindowClock clock_;
  WakeEvent end_event_;
  EndSignals end_signals_;  // sets end_event_, so stopped before it goes
  HWND window_ = nullptr;
  bool close_requested_ = false;
  bool halted_ = false;
  bool fullscreen_ = false;
  FullscreenFit fullscreen_fit_ = FullscreenFit::Sharp;
  WINDOWPLACEMENT placement_{};  // the window's before it went fullscreen
  WindowScaling scaling_;
  std::deque<int> pressed_;  // since the last poll
  // The screen as last shown, kept for redrawing whatever part of the window is exposed.
  std::vector<Pixel> frame_ = blank_screen();
  std::vector<Pixel> scaled_;
};

}  // namespace

OpenedWindow open_window(const WindowOptions& options) {
  return open_platform_window<Window>(options);
}

}  // namespace kuimaru::console
