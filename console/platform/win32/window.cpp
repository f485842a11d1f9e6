// The real window on Windows, drawn with plain Win32 calls: the screen scaled by a whole
// factor, centred on black, redrawn where it changed; F1 to F5 from the keyboard.

#include "console/window.hpp"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/message.hpp"
#include "console/platform/win32/resources.h"
#include "console/platform/win32/system_message.hpp"
#include "console/window_base.hpp"
#include "console/window_opening.hpp"

namespace kuimaru::console {
namespace {

constexpr const wchar_t* caption = L"杭丸体験版";
constexpr const wchar_t* window_class_name = L"kuimaru";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD window_ex_style = 0;
constexpr UINT default_dpi = USER_DEFAULT_SCREEN_DPI;

// The per-monitor DPI calls exist from Windows 10 on; older systems get the system-wide
// awareness and the frame of the default density. They are asked for before any other call of
// user32, whose imports are delayed: it may not be loaded yet, and is loaded here, from the
// system's folder.
template <typename Function>
Function* user32_function(const char* name) {
  static const HMODULE user32 =
      LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return user32 ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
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

class Window final : public WindowBase {
 public:
  Window() {
    wake_on_end_signals([event = end_event_.handle()] { SetEvent(event); });
  }
  ~Window() override {
    close();
    stop_end_signals();  // they set end_event_
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Throws std::runtime_error with the reason when the window cannot be made.
  void open(const WindowOptions& options) {
    check_scale(options);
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
    set_fullscreen_fit(options.fullscreen_fit);

    const UINT dpi = window_dpi(window_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const bool area_known =
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // A scale asked for that does not fit the work area would put the key bar off the screen.
    const int scale =
        scale_to_open_at(options.scale, area_known ? scale_fitting_area(monitor.rcWork, dpi)
                                                   : options.scale.value_or(1));
    const SIZE size = window_size_for_client(picture_width * scale, picture_height * scale, dpi);
    int x = 0, y = 0;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (area_known) {
      const RECT& area = monitor.rcWork;
      x = centred_start(area.left, area.right - area.left, size.cx);
      y = centred_start(area.top, area.bottom - area.top, size.cy);
    } else {
      flags |= SWP_NOMOVE;
    }
    SetWindowPos(window_, nullptr, x, y, size.cx, size.cy, flags);
    set_refresh_rate(display_refresh_rate());
    ShowWindow(window_, SW_SHOWNORMAL);
    if (options.fullscreen) switch_fullscreen();
    SetForegroundWindow(window_);
    UpdateWindow(window_);
  }

  void close() override {
    if (!window_) return;
    const HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
  }

 private:
  bool is_open() const override { return window_ != nullptr; }

  void present(PixelRect damage) override {
    fit_scaling(window_);
    const RECT changed = win32_rect(scaling().window_area(damage));
    InvalidateRect(window_, &changed, FALSE);
    UpdateWindow(window_);
  }

  void handle_events() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // Blocks until a message arrives, the time is up or an end is requested.
  void wait_for_event(std::optional<int> timeout_ms) override {
    const HANDLE end_event = end_event_.handle();
    MsgWaitForMultipleObjectsEx(1, &end_event,
                                timeout_ms ? static_cast<DWORD>(*timeout_ms) : INFINITE,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }

  // The primary display's refresh rate; 0 where the system does not say.
  static int display_refresh_rate() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    // 0 and 1 stand for the hardware's default rate.
    return mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
  }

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
        close_requested();
        return 0;
      case WM_DESTROY:
        // Destroyed from outside (through a parent that another program made the window's),
        // not by close(): the program ends as at a close.
        if (window_) {
          window_ = nullptr;
          close_requested();
        }
        return 0;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        // The session ends: the program ends as at a close.
        if (w) close_requested();
        return 0;
      case WM_LBUTTONDOWN:
        // A touch comes as a left click too.
        fit_scaling(handle);
        clicked(GET_X_LPARAM(l), GET_Y_LPARAM(l));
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
    if (key == VK_ESCAPE && has_halted()) return close_requested();
    if (key < VK_F1 || key > VK_F5) return;
    // With Alt or Ctrl held the key means something else to the system, never a press here.
    if ((GetKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000)) return;
    key_pressed(static_cast<int>(key - VK_F1) + 1);
  }

  // Draws the damaged part of the client area from the kept screen: black around the
  // scaled screen, and the screen's pixels each a square of `scale` pixels.
  void paint(HWND handle) {
    PAINTSTRUCT paint{};
    const HDC device = BeginPaint(handle, &paint);
    fit_scaling(handle);
    const RECT screen = win32_rect(scaling().screen_area());

    const auto black_brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const PixelRect& border : scaling().borders()) {
      const RECT rect = win32_rect(border);
      RECT part{};
      if (IntersectRect(&part, &rect, &paint.rcPaint)) FillRect(device, &part, black_brush);
    }

    RECT part{};
    if (IntersectRect(&part, &screen, &paint.rcPaint)) draw_scaled(device, part);
    EndPaint(handle, &paint);
  }

  // Fullscreen or maximized, the window is larger than a whole factor allows: the screen
  // fills it, sharply scaled unless the user chose the whole factor.
  void fit_scaling(HWND handle) {
    RECT client{};
    GetClientRect(handle, &client);
    fit_scaling_to(client.right, client.bottom, fullscreen_ || IsZoomed(handle));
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

  // Copies client pixels `part`, all inside the scaled screen, from the kept screen, a band of
  // rows at a time: the pixels held are a band's, however large the window is made.
  void draw_scaled(HDC device, const RECT& part) {
    constexpr int band_pixels = 1 << 20;
    const int width = part.right - part.left;
    const int band_rows = std::max(1, band_pixels / std::max(width, 1));
    for (int top = part.top; top < part.bottom; top += band_rows) {
      const int height = std::min<int>(band_rows, part.bottom - top);
      scaled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      scaling().draw(frame(), {part.left, top, part.right, top + height},
                     reinterpret_cast<std::byte*>(scaled_.data()),
                     std::ptrdiff_t{width} * std::ptrdiff_t{sizeof(Pixel)});
      BITMAPINFO bitmap{};
      bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
      bitmap.bmiHeader.biWidth = width;
      bitmap.bmiHeader.biHeight = -height;  // top row first
      bitmap.bmiHeader.biPlanes = 1;
      bitmap.bmiHeader.biBitCount = 32;  // 0x00RRGGBB words are a 32-bit DIB's layout
      bitmap.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(device, part.left, top, static_cast<DWORD>(width),
                        static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height),
                        scaled_.data(), &bitmap, DIB_RGB_COLORS);
    }
  }

  WakeEvent end_event_;
  HWND window_ = nullptr;
  bool fullscreen_ = false;
  WINDOWPLACEMENT placement_{};  // the window's before it went fullscreen
  std::vector<Pixel> scaled_;
};

}  // namespace

OpenedWindow open_window(const WindowOptions& options) {
  return open_platform_window<Window>(options);
}

}  // namespace kuimaru::console
