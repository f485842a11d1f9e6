#include "console/platform/win32/system_message.hpp"

#include <windows.h>

#include <filesystem>

#include "console/message_inserts.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

std::wstring message_in(DWORD code, DWORD language) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  return message;
}

}  // namespace

std::string system_message(unsigned long code, std::string_view insert) {
  // In English where the system has it, as the program's other messages are.
  std::wstring message = message_in(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (message.empty()) message = message_in(code, 0);
  // Fetched with its inserts as they stand ("Bad EXE format for %1"), which are then filled
  // or cut here: the system would read as many arguments as the text names.
  std::string text = filled_inserts(utf8_string(std::filesystem::path(message)), insert);
  while (text.ends_with('.')) text.pop_back();
  if (text.empty()) return "system error " + std::to_string(code);
  return text;
}

std::string with_last_error(const std::string& what) {
  return what + ": " + system_message(GetLastError());
}

}  // namespace kuimaru::console
