#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/file_output_platform.hpp"

namespace kuimaru::console {
namespace {

[[noreturn]] void fail_with_errno() {
  fail_to_write(std::strerror(errno));
}

// Why what stands at the path is not written; empty for a regular file.
std::string refusal(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

// The file that a write to `file` replaces, and its status if it exists. A symbolic link is
// followed to the end of its chain, as cp does.
struct Target {
  std::string path;
  std::optional<struct stat> existing;
};

Target resolve(const std::string& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) {
    if (errno == ENOENT) return {file, std::nullopt};
    fail_with_errno();
  }
  Target target{file, status};
  if (S_ISLNK(status.st_mode)) {
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(file.c_str(), nullptr),
                                                          std::free);
    if (!resolved) {
      if (errno == ENOENT) fail_to_write("a symbolic link to nothing");
      fail_with_errno();
    }
    target.path = resolved.get();
    if (::stat(target.path.c_str(), &*target.existing) != 0) fail_with_errno();
  }
  if (const std::string cause = refusal(target.existing->st_mode); !cause.empty())
    fail_to_write(cause);
  return target;
}

struct Temporary {
  std::string path;
  int descriptor = -1;
};

Temporary create_temporary(const std::string& target) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    Temporary temporary{target + ".tmp" + unguessable_suffix()};
    // 0666 as for any new file; the umask narrows it. O_EXCL | O_NOFOLLOW refuses a name that
    // happens to exist.
    temporary.descriptor =
        ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (temporary.descriptor >= 0) return temporary;
    if (errno != EEXIST) fail_with_errno();
  }
  fail_to_write("no free name for a temporary file");
}

void write_all(int descriptor, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail_with_errno();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

// The replaced file's permissions, and its owner where the writer may give a file away (root
// may); otherwise the writer owns the new file, as any file it makes.
void keep_attributes(int descriptor, const struct stat& old) {
  if (::fchown(descriptor, old.st_uid, old.st_gid) != 0 && errno != EPERM) fail_with_errno();
  if (::fchmod(descriptor, old.st_mode & 07777) != 0) fail_with_errno();
}

void replace(const Target& target, std::span<const unsigned char> bytes) {
  Temporary temporary = create_temporary(target.path);
  try {
    write_all(temporary.descriptor, bytes);
    if (target.existing) keep_attributes(temporary.descriptor, *target.existing);
    const int descriptor = std::exchange(temporary.descriptor, -1);
    if (::close(descriptor) != 0) fail_with_errno();
    if (::rename(temporary.path.c_str(), target.path.c_str()) != 0) fail_with_errno();
  } catch (...) {
    if (temporary.descriptor >= 0) ::close(temporary.descriptor);
    ::unlink(temporary.path.c_str());
    throw;
  }
}

}  // namespace

void replace_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes) {
  replace(resolve(file.native()), bytes);
}

}  // namespace kuimaru::console
