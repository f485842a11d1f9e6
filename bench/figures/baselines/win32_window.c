/* The start-up baseline of the Windows edition: the least a Win32 program does to show a
   picture. It opens one window with a client area of 640 x 432, fills it once, and then notes
   that in the file "painted" of its current folder, which bench/wine-figures waits for as it
   waits for kuimaru.exe's first pause. It runs until its window is closed. */

#include <stdio.h>
#include <windows.h>

enum { picture_width = 640, picture_height = 432 };

static void note_painted(void) {
  FILE* note = fopen("painted.part", "wb");
  if (!note) return;
  const int written = fputs("painted\n", note) >= 0;
  if (fclose(note) == 0 && written) MoveFileA("painted.part", "painted");
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  static int painted = 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
      EndPaint(window, &paint);
      if (!painted) {
        GdiFlush();
        note_painted();
        painted = 1;
      }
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
  HWND window = CreateWindowW(L"baseline", L"baseline", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, NULL, NULL,
                              instance, NULL);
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
