#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "console/file_output_platform.hpp"

namespace kuimaru::console {
namespace {

// The causes a user meets most, in the words the Linux edition uses; Windows' own text for
// the rest.
[[noreturn]] void fail_with_last_error() {
  const DWORD error = ::GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      fail_to_write(std::strerror(ENOENT));
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      fail_to_write(std::strerror(EACCES));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      fail_to_write(std::strerror(ENOSPC));
    default:
      fail_to_write(std::system_category().message(static_cast<int>(error)));
  }
}

// The file that a write to `file` replaces: a symbolic link is followed to its final target.
// Only a regular file, or none, may be replaced.
std::filesystem::path resolve(const std::filesystem::path& file, LinkAtFile link_at_file) {
  std::error_code error;
  const auto link = std::filesystem::symlink_status(file, error);
  if (link.type() == std::filesystem::file_type::not_found) return file;
  if (error) fail_to_write(error.message());
  std::filesystem::path target = file;
  if (link.type() == std::filesystem::file_type::symlink) {
    if (link_at_file == LinkAtFile::Refuse) fail_to_write(link_refused);
    target = std::filesystem::canonical(file, error);
    if (error) fail_to_write("a symbolic link to nothing");
  }
  const auto status = std::filesystem::status(target, error);
  if (error) fail_to_write(error.message());
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      return target;
    case std::filesystem::file_type::directory:
      fail_to_write("a folder, not a regular file");
    default:
      fail_to_write("not a regular file");
  }
}

struct Temporary {
  std::wstring path;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

Temporary create_temporary(const std::filesystem::path& target) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const std::string name = temporary_name();  // ASCII: widened letter by letter
    // Created only if nothing stands at the name (CREATE_NEW).
    Temporary temporary{(target.parent_path() / std::wstring(name.begin(), name.end())).native()};
    temporary.handle = ::CreateFileW(temporary.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temporary.handle != INVALID_HANDLE_VALUE) return temporary;
    if (::GetLastError() != ERROR_FILE_EXISTS) fail_with_last_error();
  }
  fail_to_write("no free name for a temporary file");
}

void write_all(HANDLE handle, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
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
    if (!::CloseHandle(std::exchange(temporary.handle, INVALID_HANDLE_VALUE)))
      fail_with_last_error();
    if (!::MoveFileExW(temporary.path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
      fail_with_last_error();
  } catch (...) {
    if (temporary.handle != INVALID_HANDLE_VALUE) ::CloseHandle(temporary.handle);
    ::DeleteFileW(temporary.path.c_str());
    throw;
  }
}

}  // namespace

void replace_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes,
                        LinkAtFile link) {
  replace(resolve(file, link), bytes);
}

// Folders carry no owner that the writer could compare with its own here; a folder is all
// that is asked.
void check_own_folder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw std::runtime_error(error ? error.message() : std::strerror(ENOTDIR));
}

}  // namespace kuimaru::console
