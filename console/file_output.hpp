#pragma once

// Files that the program makes whole (shots, recorded frames, icons): each is written complete
// or not at all, and only ever as a regular file.

#include <filesystem>
#include <span>

namespace kuimaru::console {

// Makes `bytes` the whole content of `file`.
// - A regular file, or none, at the path is replaced at once: the bytes go to a temporary with
//   an unpredictable name, created exclusively in the same folder, which is renamed over the
//   file only once complete. A replaced file keeps its permissions.
// - A symbolic link is followed to its final target, which is replaced; the link stays.
// - Anything else (a folder, a device, a FIFO, a socket, a link to nothing) is refused.
// A failed write leaves the old file as it was and no temporary. Throws std::runtime_error
// "cannot write <file>: <cause>".
void write_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes);

}  // namespace kuimaru::console
