#include "console/platform/posix/module_check.hpp"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "console/message.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

// Reads `size` bytes at `offset`; false when the file holds fewer.
bool read_at(int descriptor, void* into, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(descriptor, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// Whether `count` entries of `entry_size` bytes from `offset` lie within `file_size`.
bool table_fits(std::uint64_t offset, std::uint64_t count, std::uint64_t entry_size,
                std::uint64_t file_size) {
  return offset <= file_size && count * entry_size <= file_size - offset;
}

// The ELF header of the file open as `descriptor`, when it has one.
std::optional<ElfW(Ehdr)> elf_header(int descriptor) {
  ElfW(Ehdr) header{};
  if (!read_at(descriptor, &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return std::nullopt;
  return header;
}

// Whether a library with `header` is built as this program is: the same class, byte order and
// machine. Without /proc the program's own header cannot be read, and any is taken.
bool built_as_this_program(const ElfW(Ehdr) & header) {
  const int program = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (program < 0) return true;
  const auto own = elf_header(program);
  ::close(program);
  return !own ||
         (header.e_ident[EI_CLASS] == own->e_ident[EI_CLASS] &&
          header.e_ident[EI_DATA] == own->e_ident[EI_DATA] && header.e_machine == own->e_machine);
}

// What of the module is missing or wrong, a message of the module's file and its size, or none.
const char* damage_in(int descriptor, std::uint64_t size) {
  const auto read = elf_header(descriptor);
  if (!read) return message_key("the window module %s is not a shared library");
  const ElfW(Ehdr)& header = *read;
  if (header.e_type != ET_DYN || !built_as_this_program(header))
    return message_key("the window module %s is not a shared library for this machine");
  const char* cut_short = message_key("the window module %s is cut short (%s bytes)");
  if (header.e_phentsize != sizeof(ElfW(Phdr)) ||
      !table_fits(header.e_phoff, header.e_phnum, header.e_phentsize, size) ||
      (header.e_shnum != 0 &&
       (header.e_shentsize != sizeof(ElfW(Shdr)) ||
        !table_fits(header.e_shoff, header.e_shnum, header.e_shentsize, size))))
    return cut_short;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(descriptor, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
               static_cast<off_t>(header.e_phoff)))
    return cut_short;
  for (const auto& segment : segments) {
    if (!table_fits(segment.p_offset, 1, segment.p_filesz, size)) return cut_short;
  }
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!read_at(descriptor, sections.data(), sections.size() * sizeof(ElfW(Shdr)),
               static_cast<off_t>(header.e_shoff)))
    return cut_short;
  for (const auto& section : sections) {
    if (section.sh_type != SHT_NOBITS && !table_fits(section.sh_offset, 1, section.sh_size, size))
      return cut_short;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> module_damage(const std::filesystem::path& file) {
  // Not blocking on a FIFO at the module's name, which the loader would wait on for ever.
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  const char* damage = nullptr;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    damage = message_key("the window module %s is not a regular file");
  } else {
    damage = damage_in(descriptor, static_cast<std::uint64_t>(status.st_size));
  }
  ::close(descriptor);
  if (!damage) return std::nullopt;
  return localized(damage, {utf8_string(file), static_cast<unsigned long long>(status.st_size)});
}

}  // namespace kuimaru::console
