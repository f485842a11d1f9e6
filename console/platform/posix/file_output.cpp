#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "console/file_output_platform.hpp"
#include "console/message.hpp"

namespace kuimaru::console {
namespace {

[[noreturn]] void fail_with_errno() {
  fail_to_write(std::strerror(errno));
}

// Why what stands at the path is not written; none for a regular file.
const char* refusal(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return folder_refused;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return device_refused;
  if (S_ISFIFO(mode)) return fifo_refused;
  if (S_ISSOCK(mode)) return message_key("a socket, not a regular file");
  return message_key("not a regular file");
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  // Closes it, and says whether everything written through it reached the file.
  bool close() { return ::close(std::exchange(descriptor_, -1)) == 0; }

 private:
  int descriptor_;
};

// A name in a folder held open: whatever becomes of the folder's path meanwhile, everything
// is done in the folder that was opened.
struct Place {
  Descriptor folder;
  std::string name;
};

// `path` as a name in its folder, the folder opened from `from` as the system follows a
// path, links and all; the name itself is not followed. A folder that does not exist is
// `missing`, when given.
Place place_of(int from, const std::string& path, const char* missing = nullptr) {
  const auto slash = path.rfind('/');
  std::string folder = ".";
  if (slash != std::string::npos) folder = slash == 0 ? "/" : path.substr(0, slash);
  Place place{Descriptor(::openat(from, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
              path.substr(slash == std::string::npos ? 0 : slash + 1)};
  if (place.folder.get() < 0) {
    if (errno == ENOENT && missing) fail_to_write(localized(missing));
    fail_with_errno();
  }
  // A name that ends in a slash, "." or ".." names a folder.
  if (place.name.empty() || place.name == "." || place.name == "..")
    fail_to_write(localized(folder_refused));
  return place;
}

// Whether the system would follow `link` in `folder`: in a folder that is sticky and that
// everyone may write to, only a link of the follower's own or of the folder's owner (the
// kernel's protected_symlinks).
bool may_follow(const struct stat& link, int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) fail_with_errno();
  constexpr mode_t shared = S_ISVTX | S_IWOTH;
  if ((status.st_mode & shared) != shared) return true;
  return link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
}

std::string link_text(const Place& link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length =
      ::readlinkat(link.folder.get(), link.name.c_str(), text.data(), text.size());
  if (length < 0) fail_with_errno();
  if (static_cast<std::size_t>(length) == text.size()) fail_to_write(std::strerror(ENAMETOOLONG));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The file that a write to `file` replaces, and its status if it exists. A symbolic link is
// followed to the end of its chain, as cp does, one link at a time and only where the system
// itself would follow it.
struct Target {
  Place place;
  std::optional<struct stat> existing;
};

Target resolve(const std::string& file, LinkAtFile link) {
  // As many links as the system follows in one path.
  constexpr int most_links = 40;
  Place place = place_of(AT_FDCWD, file);
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) fail_with_errno();
      if (links > 0) fail_to_write(localized(link_to_nothing));
      return {std::move(place), std::nullopt};
    }
    if (!S_ISLNK(status.st_mode)) {
      if (const char* cause = refusal(status.st_mode)) fail_to_write(localized(cause));
      return {std::move(place), status};
    }
    if (link == LinkAtFile::Refuse) fail_to_write(localized(link_refused));
    if (links == most_links) fail_to_write(localized(link_loop));
    if (!may_follow(status, place.folder.get())) {
      fail_to_write(localized(
          "a symbolic link in a sticky folder that everyone may write to, owned by neither "
          "the writer nor the folder's owner"));
    }
    place = place_of(place.folder.get(), link_text(place), link_to_nothing);
  }
}

struct Temporary {
  std::string name;
  Descriptor file;
};

Temporary create_temporary(const Place& place) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name = temporary_name();
    // 0666 as for any new file; the umask narrows it. O_EXCL | O_NOFOLLOW refuses a name that
    // happens to exist.
    Temporary temporary{
        name, Descriptor(::openat(place.folder.get(), name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666))};
    if (temporary.file.get() >= 0) return temporary;
    if (errno != EEXIST) fail_with_errno();
  }
  fail_to_write(localized("no free name for a temporary file"));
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
  const int folder = target.place.folder.get();
  Temporary temporary = create_temporary(target.place);
  try {
    write_all(temporary.file.get(), bytes);
    if (target.existing) keep_attributes(temporary.file.get(), *target.existing);
    if (!temporary.file.close()) fail_with_errno();
    if (::renameat(folder, temporary.name.c_str(), folder, target.place.name.c_str()) != 0)
      fail_with_errno();
  } catch (...) {
    ::unlinkat(folder, temporary.name.c_str(), 0);
    throw;
  }
}

}  // namespace

void replace_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes,
                        LinkAtFile link) {
  replace(resolve(file.native(), link), bytes);
}

void check_own_folder(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) throw std::runtime_error(std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) throw std::runtime_error(std::strerror(ENOTDIR));
  if (status.st_uid != ::geteuid()) throw std::runtime_error(localized("a folder of another user"));
}

}  // namespace kuimaru::console
