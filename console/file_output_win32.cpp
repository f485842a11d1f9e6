/*
 * Writes a whole file on Windows by filling a temporary beside the target and renaming it over the
 * target. resolve settles which file is replaced, create_temporary opens the new one, write_all
 * fills it, and replace closes and renames it or, on failure, deletes it. The helpers report
 * through WriteFailure, which holds the cause alone; write_whole_file catches it and adds the
 * file's name.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "console/file_output.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

class WriteFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& cause) {
  throw WriteFailure(cause);
}

// The causes a user meets most, in the words the Linux edition uses; Windows' own text for
// the rest.
[[noreturn]] void fail_with_last_error() {
  // Read before anything else, since a later system call may overwrite the thread's last error.
  const DWORD error = ::GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      fail(std::strerror(ENOENT));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      fail(std::strerror(EACCES));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      fail(std::strerror(ENOSPC));
    default:
      fail(std::system_category().message(static_cast<int>(error)));
  }
}

// The file that a write to `file` replaces: a symbolic link is followed to its final target.
// Only a regular file, or none, may be replaced.
std::filesystem::path resolve(const std::filesystem::path& file) {
  std::error_code error;
  const auto link = std::filesystem::symlink_status(file, error);
  // Tested before error, which may be set as well when nothing is there: a missing file is a valid
  // target, made anew. A missing folder also returns here and fails later in CreateFileW.
  if (link.type() == std::filesystem::file_type::not_found) return file;
  if (error) fail(error.message());
  std::filesystem::path target = file;
  if (link.type() == std::filesystem::file_type::symlink) {
    target = std::filesystem::canonical(file, error);
    if (error) fail("a symbolic link to nothing");
  }
  const auto status = std::filesystem::status(target, error);
  if (error) fail(error.message());
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      return target;
    case std::filesystem::file_type::directory:
      fail("a folder, not a regular file");
    default:
      fail("not a regular file");
  }
}

// A name no one can guess ahead, created only if nothing stands there (CREATE_NEW).
std::wstring random_suffix() {
  static constexpr std::wstring_view letters =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::wstring suffix(12, L' ');
  for (wchar_t& letter : suffix) letter = letters[pick(device)];
  return suffix;
}

struct Temporary {
  std::wstring path;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

Temporary create_temporary(const std::filesystem::path& target) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    Temporary temporary{target.native() + L".tmp" + random_suffix()};
    temporary.handle = ::CreateFileW(temporary.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temporary.handle != INVALID_HANDLE_VALUE) return temporary;
    // Only a name already taken is worth another suffix; any other error ends the attempts at
    // once.
    if (::GetLastError() != ERROR_FILE_EXISTS) fail_with_last_error();
  }
  fail("no free name for a temporary file");
}

void write_all(HANDLE handle, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so the bytes go in chunks of at most 1 GiB: 2.5 GiB needs
    // at least three calls. Empty input skips the loop and leaves an empty file.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) fail_with_last_error();
    bytes = bytes.subspan(written);
  }
}

void replace(const std::filesystem::path& target, std::span<const unsigned char> bytes) {
  Temporary temporary = create_temporary(target);
  try {
    write_all(temporary.handle, bytes);
    // The handle was opened with share mode 0, so the rename needs it closed first. exchange marks
    // it invalid before the result is checked, so the catch block cannot close it twice.
    if (!::CloseHandle(std::exchange(temporary.handle, INVALID_HANDLE_VALUE)))
      fail_with_last_error();
    if (!::MoveFileExW(temporary.path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
      fail_with_last_error();
  } catch (...) {
    // An open handle would block the deletion too. The cause is already text in the exception, so
    // these calls cannot change it.
    if (temporary.handle != INVALID_HANDLE_VALUE) ::CloseHandle(temporary.handle);
    ::DeleteFileW(temporary.path.c_str());
    throw;
  }
}

}  // namespace

void write_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes) {
  try {
    replace(resolve(file), bytes);
  } catch (const WriteFailure& failure) {
    throw std::runtime_error("cannot write " + utf8_string(file) + ": " + failure.what());
  }
}

}  // namespace kuimaru::console
