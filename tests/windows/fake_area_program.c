/* Stands in for the area program in the Windows window tests: notes the file it was started
   from and the folder it runs in, in a file of that folder, then ends. */

#include <stdio.h>
#include <windows.h>

int main(void) {
  char file[MAX_PATH], folder[MAX_PATH];
  if (!GetModuleFileNameA(NULL, file, MAX_PATH) || !GetCurrentDirectoryA(MAX_PATH, folder))
    return 1;
  FILE* note = fopen("started.part", "wb");
  if (!note) return 1;
  fprintf(note, "%s\n%s\n", file, folder);
  if (fclose(note) != 0) return 1;
  /* Whole or not at all: the test waits for the file's name. */
  return MoveFileA("started.part", "started") ? 0 : 1;
}
