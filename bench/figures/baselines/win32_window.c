/* The baseline of the Windows edition's first picture: the least a Win32 program does to show
   a picture. It opens one window with a client area of 640 x 432 and fills it in its first
   WM_PAINT with the blue of palette entry 1, which the probe watches for from outside; it runs
   until it is ended. */

#include <windows.h>

enum { picture_width = 640, picture_height = 432 };

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH blue = CreateSolidBrush(RGB(0, 0, 170));
      FillRect(dc, &paint.rcPaint, blue);
      DeleteObject(blue);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)previous;
  (void)command_line;
  WNDCLASSW window_class = {0};
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  window_class.lpszClassName = L"baseline";
  if (!RegisterClassW(&window_class)) return 1;

  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame = {0, 0, picture_width, picture_height};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window =
      CreateWindowW(L"baseline", L"baseline", style, CW_USEDEFAULT, CW_USEDEFAULT,
                    frame.right - frame.left, frame.bottom - frame.top, NULL, NULL, instance, NULL);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
