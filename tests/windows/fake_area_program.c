/* Stands in for the area program in the Windows tests: notes the file it was started from and
   the folder it runs in, as UTF-8 lines in a file of that folder, then ends. The names are read
   as UTF-16, so that a folder of any name is noted as it stands. */

#include <stdio.h>
#include <windows.h>

static int write_utf8_line(FILE* note, const wchar_t* text) {
  char utf8[4 * MAX_PATH];
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
  return size > 0 && fprintf(note, "%s\n", utf8) > 0;
}

int main(void) {
  wchar_t file[MAX_PATH], folder[MAX_PATH];
  if (!GetModuleFileNameW(NULL, file, MAX_PATH) || !GetCurrentDirectoryW(MAX_PATH, folder))
    return 1;
  FILE* note = fopen("started.part", "wb");
  if (!note) return 1;
  const int written = write_utf8_line(note, file) && write_utf8_line(note, folder);
  if (fclose(note) != 0 || !written) return 1;
  /* Whole or not at all: the tests wait for the file's name. */
  return MoveFileW(L"started.part", L"started") ? 0 : 1;
}
