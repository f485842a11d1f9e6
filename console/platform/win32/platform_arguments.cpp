#include "console/platform_arguments.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "console/command_line_words.hpp"
#include "console/platform/win32/console_lines.hpp"

namespace kuimaru::console {
namespace {

// The UTF-8 form of a NUL-terminated UTF-16 text. A part that is not valid UTF-16 makes it
// nothing when `strict`, and U+FFFD otherwise.
std::optional<std::string> utf8_text(const wchar_t* text, bool strict) {
  const DWORD flags = strict ? WC_ERR_INVALID_CHARS : 0;
  const int size = ::WideCharToMultiByte(CP_UTF8, flags, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, flags, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

// What a standard stream was given: a handle, or none (null, or not a handle of this process).
HANDLE given(DWORD standard_handle) {
  const HANDLE handle = ::GetStdHandle(standard_handle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return ::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR ? nullptr
                                                                                    : handle;
}

// kuimaru.exe is a windowed program: Windows gives it no console of its own, so none opens
// beside the window when it is started from the Start menu. Started from a console, it writes
// to that console: through the streams it was given or, for one it was given none of (as
// `start /wait` does), through the console of the program that started it. A stream on a
// console writes whole lines of UTF-16 there; one on a file or a pipe keeps its bytes.
void connect_standard_streams() {
  const HANDLE output = given(STD_OUTPUT_HANDLE);
  const HANDLE error = given(STD_ERROR_HANDLE);
  HANDLE parent_console = nullptr;
  if ((!output || !error) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    parent_console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
  }
  // Made once, they last as long as the streams they serve.
  static std::optional<ConsoleLines> output_lines, error_lines;
  if (const HANDLE console = output ? output : parent_console; is_console(console))
    output_lines.emplace(std::cout, console);
  if (const HANDLE console = error ? error : parent_console; is_console(console))
    error_lines.emplace(std::cerr, console);
}

}  // namespace

// `argv` holds the command line in the ANSI code page, which cannot name every folder; the
// UTF-16 command line can.
std::optional<std::vector<std::string>> platform_arguments(int, char**) {
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  connect_standard_streams();

  const std::vector<std::wstring> words = command_line_words(::GetCommandLineW());
  std::vector<std::string> utf8;
  for (std::size_t i = 1; i < words.size(); ++i) {
    auto argument = utf8_text(words[i].c_str(), true);
    if (!argument) return std::nullopt;
    utf8.push_back(std::move(*argument));
  }
  return utf8;
}

// The environment's own UTF-16 text, not getenv's copy in the ANSI code page, which cannot name
// every folder. A part that is not valid UTF-16 cannot name a folder the search can find
// either, so it is carried as U+FFFD rather than refusing the whole variable.
std::string platform_variable(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));  // ASCII
  std::vector<wchar_t> value(1024);
  for (;;) {
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) return utf8_text(value.data(), false).value_or("");
    value.resize(length);  // the size it needs, its NUL included
  }
}

}  // namespace kuimaru::console
