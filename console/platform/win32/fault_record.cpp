// The fault's record on Windows: six values under the user's key of the program.

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "console/fault_platform.hpp"
#include "console/message.hpp"
#include "console/platform/win32/system_message.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

constexpr const wchar_t* record_key = L"Software\\kuimaru";
// The same key as record_key, in the form that messages and the caller get; the two must change
// together.
constexpr const char* record_key_name = "HKEY_CURRENT_USER\\Software\\kuimaru";

[[noreturn]] void fail(LSTATUS status) {
  // The registry calls return their error instead of setting the last error, so it comes in as
  // `status`.
  throw std::runtime_error(
      localized("cannot write the fault's record under %s: %s",
                {record_key_name, system_message(static_cast<DWORD>(status))}));
}

std::wstring wide(const std::string& text) {
  return utf8_path(text).wstring();
}

}  // namespace

// Numbers as DWORDs, the others as strings.
std::string write_fault_record(const std::vector<RecordValue>& record) {
  HKEY key = nullptr;
  // Opens the key if it already exists: values of the same names are overwritten, others stay.
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, record_key, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) fail(status);
  for (const auto& value : record) {
    const std::wstring name = wide(value.name);
    if (value.number) {
      const DWORD number = *value.number;
      status = RegSetValueExW(key, name.c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else {
      const std::wstring text = wide(value.text);
      // The size counts bytes and includes the NUL: "ab" gives (2 + 1) * 2 = 6.
      status =
          RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    // Leaves the loop instead of throwing, so that the key is closed first; `status` keeps the
    // error for the check after that. Values set before the failure stay in the key.
    if (status != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) fail(status);
  return record_key_name;
}

}  // namespace kuimaru::console
