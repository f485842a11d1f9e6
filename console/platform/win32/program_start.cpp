// Starting another program on Windows: the file the search found, by its full path, in the
// folder it was found in.

#include <windows.h>

#include <string>
#include <vector>

#include "console/platform/win32/system_message.hpp"
#include "console/program_start_platform.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

// One argument of a command line as the C runtime splits it again: in quotes, with the
// backslashes before a quote, and before the closing one, doubled.
std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

// Entries are separated by semicolons; quotes hold one that has a semicolon or a blank in it,
// and are no part of the folder's name, as Windows' own search reads them.
std::vector<std::string> path_entries(std::string_view path_variable) {
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (const char c : path_variable) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

Runnability runnability(const std::filesystem::path& file, Starts) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  const bool file_there =
      attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  return file_there ? Runnability::Runnable : Runnability::NotExecutable;
}

StartOutcome launch(const std::filesystem::path& file, std::string_view) {
  // The full path as the application name: Windows' own search, which looks in the current
  // folder first, never takes part. The program's data lives beside it, so it starts there.
  const std::wstring application = file.wstring();
  std::wstring command_line = quoted_argument(application);
  const std::wstring folder = file.parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &started)) {
    // The file and the system's reason, the same in every language.
    const DWORD error = GetLastError();
    const std::string reason =
        utf8_string(file) + ": " + system_message(error, utf8_string(file.filename()));
    return {false, {reason, reason}};
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return {true, {}};
}

// Without its own file name there is no own folder; the search then goes by PATH alone.
std::filesystem::path own_directory() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size())
      return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
    name.resize(name.size() * 2);
  }
}

}  // namespace kuimaru::console
