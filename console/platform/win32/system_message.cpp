#include "console/platform/win32/system_message.hpp"

#include <windows.h>

#include <filesystem>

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

std::string system_message(unsigned long code) {
  // In English where the system has it, as the program's other messages are.
  std::wstring message = message_in(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (message.empty()) message = message_in(code, 0);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  if (message.empty()) return "system error " + std::to_string(code);
  return utf8_string(std::filesystem::path(message));
}

std::string with_last_error(const std::string& what) {
  return what + ": " + system_message(GetLastError());
}

}  // namespace kuimaru::console
