/* Walks the pages of a Windows installer or uninstaller as a user does, clicking its default
   button, and on each page checks that every text shows whole: a text control's text, wrapped
   to its width in its own font, needs no more height than the control has, and runs into no
   other control; a tree's item (a component's name) ends inside the tree. Each page is kept as
   a bitmap, <folder>/<n>.bmp. Says what is cut on standard output, a line each, and exits 1
   when anything is.

     installer_pages PROGRAM FOLDER

   PROGRAM runs with no arguments. Before each click on the page's default button the page's
   check boxes are cleared, so that a finish page starts nothing; the walk ends on the page
   whose default button closes the program. */

#include <stdio.h>
#include <wchar.h>
#include <windows.h>

/* The tree's messages, which need windows.h before them. */
#include <commctrl.h>

#define MAX_CONTROLS 64

typedef struct {
  HWND handle;
  RECT rect; /* in the main window's client coordinates */
} Control;

typedef struct {
  DWORD process;
  HWND found;
} Search;

static int failures = 0;

static BOOL CALLBACK find_main_window(HWND window, LPARAM context) {
  Search* search = (Search*)context;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window) &&
      GetWindow(window, GW_OWNER) == NULL) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

static void utf8(const wchar_t* text, char* out, int size) {
  if (!WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL)) out[0] = 0;
}

/* The page: the inner dialog that the installer's window shows in its frame. */
static HWND page_of(HWND main) {
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32];
    GetClassNameW(child, name, 32);
    if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(child)) return child;
  }
  return NULL;
}

typedef struct {
  HWND main;
  Control controls[MAX_CONTROLS];
  int count;
} Controls;

static BOOL CALLBACK collect(HWND window, LPARAM context) {
  Controls* all = (Controls*)context;
  if (!IsWindowVisible(window) || all->count == MAX_CONTROLS) return TRUE;
  wchar_t name[32];
  GetClassNameW(window, name, 32);
  if (wcscmp(name, L"#32770") == 0) return TRUE; /* the page itself holds the controls */
  Control* control = &all->controls[all->count++];
  control->handle = window;
  GetWindowRect(window, &control->rect);
  MapWindowPoints(NULL, all->main, (POINT*)&control->rect, 2);
  return TRUE;
}

static int is_class(HWND window, const wchar_t* class_name) {
  wchar_t name[32];
  GetClassNameW(window, name, 32);
  return _wcsicmp(name, class_name) == 0;
}

static LONG style_of(HWND window) {
  return GetWindowLongW(window, GWL_STYLE);
}

static int is_check_box(HWND window) {
  const LONG type = style_of(window) & BS_TYPEMASK;
  return is_class(window, L"Button") && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
                                         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

static int is_push_button(HWND window) {
  const LONG type = style_of(window) & BS_TYPEMASK;
  return is_class(window, L"Button") && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

static void report(int page, const char* what, const wchar_t* text) {
  char shown[1024];
  utf8(text, shown, sizeof shown);
  printf("page %d: %s: \"%s\"\n", page, what, shown);
  ++failures;
}

/* The rectangle a text control's text takes, wrapped to the control's width as the control
   wraps it, in the main window's client coordinates. */
static RECT text_extent(const Control* control, const wchar_t* text) {
  HWND window = control->handle;
  RECT client;
  GetClientRect(window, &client);
  HDC device = GetDC(window);
  HFONT font = (HFONT)SendMessageW(window, WM_GETFONT, 0, 0);
  HGDIOBJ old = SelectObject(device, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
  int left = 0;
  /* A text control wraps its lines, a button only when it is made to. */
  UINT format = DT_CALCRECT | DT_EXPANDTABS;
  if (!is_class(window, L"Button") || (style_of(window) & BS_MULTILINE)) format |= DT_WORDBREAK;
  if (is_check_box(window)) {
    /* The box and the gap beside it come before the text. */
    TEXTMETRICW metrics;
    GetTextMetricsW(device, &metrics);
    left = GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2;
  } else if (style_of(window) & SS_NOPREFIX) {
    format |= DT_NOPREFIX;
  }
  /* A push button draws its text inside its frame. */
  const int frame = is_push_button(window) ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
  RECT needed = {left, 0, client.right - 2 * frame, 0};
  DrawTextW(device, text, -1, &needed, format);
  needed.right += frame;
  needed.left += frame;
  SelectObject(device, old);
  ReleaseDC(window, device);
  needed.left = control->rect.left + left;
  needed.right = control->rect.left + needed.right;
  needed.top += control->rect.top;
  needed.bottom += control->rect.top;
  if (is_check_box(window)) {
    /* A check box centres its one line. */
    const int line = needed.bottom - needed.top;
    const int middle = (control->rect.top + control->rect.bottom) / 2;
    needed.top = middle - line / 2;
    needed.bottom = needed.top + line;
  }
  return needed;
}

/* Whether a control draws over what lies beneath it: not a frame, a line, a box around a group
   or a background without text. */
static int hides(HWND window) {
  if (is_class(window, L"Button")) return (style_of(window) & BS_TYPEMASK) != BS_GROUPBOX;
  if (!is_class(window, L"Static")) return 1;
  const LONG type = style_of(window) & SS_TYPEMASK;
  if (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME) return 0;
  return GetWindowTextLengthW(window) > 0;
}

/* Whether another control lies over the text's rectangle. A text laid twice in one place, as
   over its own engraved shadow, is one text. */
static int covered(const Controls* all, int index, const RECT* text) {
  for (int i = 0; i < all->count; ++i) {
    const RECT* other = &all->controls[i].rect;
    if (i == index || EqualRect(other, &all->controls[index].rect) ||
        !hides(all->controls[i].handle))
      continue;
    RECT overlap;
    if (IntersectRect(&overlap, text, other)) return 1;
  }
  return 0;
}

/* The tree's items, as far as they are expanded, each with the centre of its text: at most
   `size` of them. Their rectangles and names are read through memory of the installer's own,
   where the tree writes them. */
typedef struct {
  wchar_t name[256];
  RECT rect;
} Item;

static int tree_items(HWND tree, HANDLE process, Item* items, int size) {
  RECT* remote = VirtualAllocEx(process, NULL, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
  wchar_t* remote_text =
      VirtualAllocEx(process, NULL, sizeof items->name, MEM_COMMIT, PAGE_READWRITE);
  TVITEMW* remote_item = VirtualAllocEx(process, NULL, sizeof(TVITEMW), MEM_COMMIT, PAGE_READWRITE);
  int count = 0;
  for (HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0);
       item && remote && remote_text && remote_item && count < size;
       item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, (LPARAM)item)) {
    SIZE_T moved = 0;
    Item* found = &items[count];
    WriteProcessMemory(process, remote, &item, sizeof item, &moved);
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, (LPARAM)remote) ||
        !ReadProcessMemory(process, remote, &found->rect, sizeof found->rect, &moved))
      continue;
    TVITEMW query;
    ZeroMemory(&query, sizeof query);
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = remote_text;
    query.cchTextMax = sizeof items->name / sizeof(wchar_t);
    WriteProcessMemory(process, remote_item, &query, sizeof query, &moved);
    SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)remote_item);
    ZeroMemory(found->name, sizeof found->name);
    ReadProcessMemory(process, remote_text, found->name, sizeof found->name - sizeof(wchar_t),
                      &moved);
    ++count;
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  if (remote_text) VirtualFreeEx(process, remote_text, 0, MEM_RELEASE);
  if (remote_item) VirtualFreeEx(process, remote_item, 0, MEM_RELEASE);
  return count;
}

/* Checks every text that the window shows now; gives the texts, one after another, so that a
   text that comes later can be told from them. */
static void check_texts(int page, HWND main, wchar_t* shown, int size) {
  Controls all;
  all.main = main;
  all.count = 0;
  EnumChildWindows(main, collect, (LPARAM)&all);
  shown[0] = 0;
  for (int i = 0; i < all.count; ++i) {
    const Control* control = &all.controls[i];
    HWND window = control->handle;
    const int is_text = is_class(window, L"Static") && (style_of(window) & SS_TYPEMASK) <= SS_RIGHT;
    if (!is_text && !is_check_box(window) && !is_push_button(window)) continue;
    wchar_t text[2048];
    if (GetWindowTextW(window, text, 2048) == 0) continue;
    wcsncat(shown, text, size - wcslen(shown) - 2);
    wcsncat(shown, L"\n", size - wcslen(shown) - 1);
    const RECT needed = text_extent(control, text);
    const int frame = is_push_button(window) ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
    if (needed.bottom > control->rect.bottom || needed.right > control->rect.right - frame)
      report(page, "a text needs more room than its control has", text);
    else if (!is_push_button(window) && covered(&all, i, &needed))
      report(page, "another control lies over a text", text);
  }
}

static HWND find_tree(HWND main) {
  HWND page = page_of(main);
  HWND tree = page ? FindWindowExW(page, NULL, L"SysTreeView32", NULL) : NULL;
  return tree && IsWindowVisible(tree) ? tree : NULL;
}

/* Checks the page: its texts, and where it has a tree of components, each component's name,
   which must end inside the tree, and its description, shown (and checked) while the mouse
   is over the component. */
static void check_page(int page, HWND main, HANDLE process) {
  wchar_t before[8192], during[8192];
  check_texts(page, main, before, 8192);
  HWND tree = find_tree(main);
  if (!tree) return;
  RECT client;
  GetClientRect(tree, &client);
  Item items[16];
  const int count = tree_items(tree, process, items, 16);
  if (count == 0) report(page, "the tree of components cannot be read", L"");
  for (int i = 0; i < count; ++i) {
    const Item* item = &items[i];
    if (item->rect.right > client.right)
      report(page, "a component's name runs past the tree", item->name);
    PostMessageW(tree, WM_MOUSEMOVE, 0,
                 MAKELPARAM((item->rect.left + item->rect.right) / 2,
                            (item->rect.top + item->rect.bottom) / 2));
    Sleep(300);
    check_texts(page, main, during, 8192);
    if (wcscmp(before, during) == 0) report(page, "a component has no description", item->name);
  }
}

/* Keeps what the window shows as a 32-bit bitmap file. */
static void keep_picture(HWND main, const wchar_t* file) {
  RECT rect;
  GetWindowRect(main, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info;
  ZeroMemory(&info, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = NULL;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, NULL, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  const DWORD size = (DWORD)width * (DWORD)height * 4;
  BITMAPFILEHEADER header = {0x4D42, sizeof header + sizeof info.bmiHeader + size, 0, 0,
                             sizeof header + sizeof info.bmiHeader};
  FILE* out = _wfopen(file, L"wb");
  if (out) {
    fwrite(&header, sizeof header, 1, out);
    fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    fwrite(pixels, size, 1, out);
    fclose(out);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
}

static BOOL CALLBACK clear_check_box(HWND window, LPARAM unused) {
  (void)unused;
  if (is_check_box(window) && IsWindowVisible(window) &&
      SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED)
    SendMessageW(window, BM_CLICK, 0, 0);
  return TRUE;
}

/* Waits up to 30 s for the page after `previous` to show and settle. */
static HWND next_page(HWND main, HWND previous, HANDLE process) {
  for (int i = 0; i < 300; ++i) {
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return NULL;
    HWND page = page_of(main);
    if (page && page != previous) {
      Sleep(500); /* its texts are set as it is shown */
      return page;
    }
    Sleep(100);
  }
  return NULL;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: installer_pages PROGRAM FOLDER\n");
    return 2;
  }
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started;
  wchar_t command[2 * MAX_PATH];
  swprintf(command, 2 * MAX_PATH, L"\"%ls\"", argv[1]);
  if (!CreateProcessW(argv[1], command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) {
    fprintf(stderr, "installer_pages: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  /* The uninstaller runs again as a copy of itself and ends: its window is the copy's. */
  Search search = {started.dwProcessId, NULL};
  HANDLE process = started.hProcess;
  for (int i = 0; i < 300 && !search.found; ++i) {
    EnumWindows(find_main_window, (LPARAM)&search);
    if (!search.found && WaitForSingleObject(process, 100) == WAIT_OBJECT_0) {
      search.process = 0;
      for (int j = 0; j < 300 && !search.found; ++j, Sleep(100)) {
        /* Any window of a program with the same caption's frame: the copy. */
        HWND window = FindWindowW(L"#32770", NULL);
        if (window && IsWindowVisible(window)) {
          search.found = window;
          GetWindowThreadProcessId(window, &search.process);
        }
      }
      CloseHandle(process);
      process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, search.process);
    }
  }
  if (!search.found || !process) {
    fprintf(stderr, "installer_pages: the program shows no window\n");
    return 2;
  }
  HWND main = search.found;
  int pages = 0;
  HWND page = next_page(main, NULL, process);
  while (page) {
    ++pages;
    wchar_t file[MAX_PATH];
    swprintf(file, MAX_PATH, L"%ls\\%d.bmp", argv[2], pages);
    keep_picture(main, file);
    check_page(pages, main, process);
    EnumChildWindows(main, clear_check_box, 0);
    /* The default button: Next, Install, Uninstall, Finish. */
    SendMessageW(GetDlgItem(main, IDOK), BM_CLICK, 0, 0);
    page = next_page(main, page, process);
  }
  WaitForSingleObject(process, 30000);
  printf("%d pages\n", pages);
  return failures ? 1 : 0;
}
