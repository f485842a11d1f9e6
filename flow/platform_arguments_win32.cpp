#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

#include "flow/command_line.hpp"
#include "flow/platform_arguments.hpp"

namespace kuimaru::flow {
namespace {

std::string utf8_text(const wchar_t* text) {
  const int size =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) throw UsageError("an argument is not valid Unicode text");
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), size, nullptr,
                        nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

bool connected(DWORD standard_handle) {
  const HANDLE handle = ::GetStdHandle(standard_handle);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// kuimaru.exe is a windowed program: Windows gives it no console of its own, so none opens
// beside the window when it is started from the Start menu. Started from a console with its
// output not redirected, it writes to that console.
void write_to_a_parent_console() {
  const bool output = connected(STD_OUTPUT_HANDLE);
  const bool error = connected(STD_ERROR_HANDLE);
  if ((output && error) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!output) std::freopen("CONOUT$", "w", stdout);
  if (!error) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

// `argv` holds the command line in the ANSI code page, which cannot name every folder; the
// UTF-16 command line can.
std::vector<std::string> platform_arguments(int, char**) {
  write_to_a_parent_console();
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);

  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!arguments) throw UsageError("the command line cannot be read");
  std::vector<std::string> utf8;
  try {
    for (int i = 1; i < count; ++i) utf8.push_back(utf8_text(arguments[i]));
  } catch (...) {
    ::LocalFree(arguments);
    throw;
  }
  ::LocalFree(arguments);
  return utf8;
}

}  // namespace kuimaru::flow
