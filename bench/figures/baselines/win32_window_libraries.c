/* What loading the window's libraries costs a start under wine: win32_return0.c linked with
   user32 and gdi32, as kuimaru.exe is for its window, through calls that a start never makes. */

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)show;
  if (lstrcmpA(command_line, "--draw") == 0) {
    const HDC screen = GetDC(NULL);
    FillRect(screen, &(RECT){0, 0, 1, 1}, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(NULL, screen);
  }
  return 0;
}
