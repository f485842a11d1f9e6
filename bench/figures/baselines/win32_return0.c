/* The baseline of the Windows edition's starts under wine: a static program that does nothing
   but return 0, a windowed one as kuimaru.exe is, so that both meet the same start of wine. */

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)command_line;
  (void)show;
  return 0;
}
