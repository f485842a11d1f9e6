#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "console/file_output_platform.hpp"
#include "console/message.hpp"

namespace kuimaru::console {
namespace {

// ERROR_NO_SUCH_DEVICE, which MinGW's headers lack: Wine's answer for a device node that no
// driver serves.
constexpr DWORD no_such_device = 433;

// The causes a user meets most, in the words the Linux edition uses; Windows' own text for
// the rest.
[[noreturn]] void fail_with(DWORD error) {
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
    case ERROR_CANT_RESOLVE_FILENAME:
      fail_to_write(localized(link_loop));
    default:
      fail_to_write(std::system_category().message(static_cast<int>(error)));
  }
}

[[noreturn]] void fail_with_last_error() {
  fail_with(::GetLastError());
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes it, and says whether everything written through it reached the file.
  bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE handle_;
};

// What stands at `path`, opened for nothing (neither read nor written), links followed.
Handle open_for_nothing(const std::filesystem::path& path) {
  return Handle(::CreateFileW(path.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The full path of what `handle` leads to, at the end of any links.
std::filesystem::path final_path(const Handle& handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle.get(), path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) fail_with_last_error();
    if (length < path.size()) return std::filesystem::path(path.substr(0, length));
    path.resize(length);
  }
}

// Whether the folder lists `file` that nothing can be found at: under Wine, a symbolic link to
// nothing, which Windows' calls see as no file at all.
bool listed_but_not_found(const std::filesystem::path& file) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(file.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    ::FindClose(search);
    return false;
  }
  return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool same_path(const std::filesystem::path& one, const std::filesystem::path& other) {
  return ::CompareStringOrdinal(one.c_str(), -1, other.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The file that a write to `file` replaces, and its attributes if it exists. A symbolic link is
// followed to its final target; only a regular file, or none, may be replaced.
struct Target {
  std::filesystem::path path;
  std::optional<DWORD> attributes;
};

Target resolve(const std::filesystem::path& file, LinkAtFile link) {
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      if (listed_but_not_found(file)) fail_to_write(localized(link_to_nothing));
      return {file, std::nullopt};
    }
    // Wine's answer for what is neither a file nor a folder (a FIFO, a device): opening it
    // tells which.
    if (error != ERROR_INVALID_PARAMETER) fail_with(error);
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && link == LinkAtFile::Refuse) {
    fail_to_write(localized(link_refused));
  }
  const Handle existing = open_for_nothing(file);
  if (!existing.valid()) {
    switch (const DWORD error = ::GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        fail_to_write(localized(link_to_nothing));  // the name stands, what it leads to does not
      case no_such_device:
      case ERROR_DEV_NOT_EXIST:
      case ERROR_BAD_DEVICE:
        fail_to_write(localized(device_refused));
      default:
        fail_with(error);
    }
  }
  switch (::GetFileType(existing.get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_CHAR:
      fail_to_write(localized(device_refused));
    case FILE_TYPE_PIPE:
      fail_to_write(localized(fifo_refused));
    default:
      fail_to_write(localized("not a regular file"));
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(existing.get(), &information)) fail_with_last_error();
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    fail_to_write(localized(folder_refused));
  const std::filesystem::path target = final_path(existing);
  if (link == LinkAtFile::Refuse) {
    // A name that leads elsewhere than to itself in its own folder is a link, even where Wine
    // shows no link at all.
    const Handle folder = open_for_nothing(file.parent_path().empty() ? "." : file.parent_path());
    if (!folder.valid()) fail_with_last_error();
    if (!same_path(target, final_path(folder) / file.filename()))
      fail_to_write(localized(link_refused));
  }
  return {target, information.dwFileAttributes};
}

struct Temporary {
  std::filesystem::path path;
  Handle file;
};

Temporary create_temporary(const std::filesystem::path& target) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const std::string name = temporary_name();  // ASCII: widened letter by letter
    const std::filesystem::path path =
        target.parent_path() / std::wstring(name.begin(), name.end());
    // Created only if nothing stands at the name (CREATE_NEW).
    Temporary temporary{path, Handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr))};
    if (temporary.file.valid()) return temporary;
    if (::GetLastError() != ERROR_FILE_EXISTS) fail_with_last_error();
  }
  fail_to_write(localized("no free name for a temporary file"));
}

void write_all(HANDLE handle, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) fail_with_last_error();
    bytes = bytes.subspan(written);
  }
}

// The attributes a replaced file keeps: read-only, hidden, system, archive.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

void replace(const Target& target, std::span<const unsigned char> bytes) {
  Temporary temporary = create_temporary(target.path);
  const DWORD old = target.attributes.value_or(FILE_ATTRIBUTE_NORMAL);
  // A read-only file cannot be replaced; it is made writable for the moment of the rename.
  const bool read_only = target.attributes && (old & FILE_ATTRIBUTE_READONLY);
  bool unlocked = false;
  try {
    write_all(temporary.file.get(), bytes);
    if (!temporary.file.close()) fail_with_last_error();
    if (target.attributes && !::SetFileAttributesW(temporary.path.c_str(),
                                                   (old & kept_attributes) ? old & kept_attributes
                                                                           : FILE_ATTRIBUTE_NORMAL))
      fail_with_last_error();
    if (read_only) {
      if (!::SetFileAttributesW(target.path.c_str(), old & ~FILE_ATTRIBUTE_READONLY))
        fail_with_last_error();
      unlocked = true;
    }
    if (!::MoveFileExW(temporary.path.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING))
      fail_with_last_error();
  } catch (...) {
    if (unlocked) ::SetFileAttributesW(target.path.c_str(), old);
    ::SetFileAttributesW(temporary.path.c_str(), FILE_ATTRIBUTE_NORMAL);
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
