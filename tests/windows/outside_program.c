/* Stands in for another program that acts on kuimaru's window from outside, as a user's tools
   or the system do: `reparent` makes a window of its own, takes kuimaru's window as its child
   and destroys itself, which destroys kuimaru's window with it; `end-session` tells kuimaru's
   window that the session ends, as Windows does at a log-off. Exit 0 once done. */

#include <string.h>
#include <windows.h>

/* kuimaru's window, by its class, waited for up to ten seconds. */
static HWND kuimaru_window(void) {
  for (int tries = 0; tries < 100; ++tries) {
    HWND window = FindWindowW(L"kuimaru", NULL);
    if (window) return window;
    Sleep(100);
  }
  return NULL;
}

static int reparent_and_destroy(HWND window) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"outside", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                800, 600, NULL, NULL, GetModuleHandleW(NULL), NULL);
  if (!parent) return 1;
  if (!SetParent(window, parent)) return 1;
  return DestroyWindow(parent) ? 0 : 1;
}

static int end_session(HWND window) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                           &answer) ||
      !answer)
    return 1;
  return SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                             &answer)
             ? 0
             : 1;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HWND window = kuimaru_window();
  if (!window) return 3;
  if (strcmp(argv[1], "reparent") == 0) return reparent_and_destroy(window);
  if (strcmp(argv[1], "end-session") == 0) return end_session(window);
  return 2;
}
