/* Reads the error box of a fault for the Windows tests, as a user sees it: finds the message
   box captioned with the window's title and writes UTF-8 lines on standard output: "text=" and
   its text, "button=" and the text of each button it shows, "icon" when it shows one, and
   "topmost" when it stays above every other window, as a system-modal box does. */

#include <stdio.h>
#include <windows.h>

struct Seen {
  wchar_t text[1024];
  wchar_t buttons[8][64];
  int button_count;
  int icon;
};

static void write_line(const char* name, const wchar_t* text) {
  char utf8[4096];
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) > 0)
    printf("%s%s\n", name, utf8);
}

/* The controls the box shows; it may hold hidden ones. */
static BOOL CALLBACK note_control(HWND control, LPARAM seen_so_far) {
  struct Seen* seen = (struct Seen*)seen_so_far;
  wchar_t kind[64], text[1024];
  if (!IsWindowVisible(control)) return TRUE;
  GetClassNameW(control, kind, 64);
  GetWindowTextW(control, text, 1024);
  if (lstrcmpiW(kind, L"Button") == 0 && seen->button_count < 8) {
    lstrcpynW(seen->buttons[seen->button_count++], text, 64);
  } else if (lstrcmpiW(kind, L"Static") == 0) {
    if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      seen->icon = 1;
    else if (text[0] != L'\0')
      lstrcpynW(seen->text, text, 1024);
  }
  return TRUE;
}

int main(void) {
  static struct Seen seen;
  /* 杭丸体験版 */
  HWND box = FindWindowW(L"#32770", L"\u676d\u4e38\u4f53\u9a13\u7248");
  if (!box) {
    fprintf(stderr, "box_reader: no message box is captioned with the window's title\n");
    return 1;
  }
  EnumChildWindows(box, note_control, (LPARAM)&seen);
  write_line("text=", seen.text);
  for (int i = 0; i < seen.button_count; ++i) write_line("button=", seen.buttons[i]);
  if (seen.icon) printf("icon\n");
  if (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) printf("topmost\n");
  return fflush(stdout) == 0 ? 0 : 1;
}
