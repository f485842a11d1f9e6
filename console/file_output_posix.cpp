#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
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

[[noreturn]] void fail_with_errno() {
  fail(std::strerror(errno));
}

// What stands at the path, in the words of a refusal; empty for a regular file.
std::string kind_refused(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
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
      if (errno == ENOENT) fail("a symbolic link to nothing");
      fail_with_errno();
    }
    target.path = resolved.get();
    if (::stat(target.path.c_str(), &*target.existing) != 0) fail_with_errno();
  }
  if (const std::string refused = kind_refused(target.existing->st_mode); !refused.empty()) {
    fail(refused + ", not a regular file");
  }
  return target;
}

// A name no one can guess ahead: whoever plants files or links beside the target cannot make
// the temporary land on them, and O_EXCL | O_NOFOLLOW refuses any that happens to exist.
std::string random_suffix() {
  static constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string suffix(12, ' ');
  for (char& letter : suffix) letter = letters[pick(device)];
  return suffix;
}

struct Temporary {
  std::string path;
  int descriptor = -1;
};

Temporary create_temporary(const std::string& target) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    Temporary temporary{target + ".tmp" + random_suffix()};
    // 0666 as for any new file; the umask narrows it.
    temporary.descriptor =
        ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (temporary.descriptor >= 0) return temporary;
    if (errno != EEXIST) fail_with_errno();
  }
  fail("no free name for a temporary file");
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

void write_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes) {
  try {
    replace(resolve(file.native()), bytes);
  } catch (const WriteFailure& failure) {
    throw std::runtime_error("cannot write " + utf8_string(file) + ": " + failure.what());
  }
}

}  // namespace kuimaru::console
