#pragma once

// Files that the program makes whole (shots, recorded frames, icons): each is written complete
// or not at all, and only ever as a regular file.

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace kuimaru::console {

// A file that cannot be written whole: "cannot write <file>: <cause>".
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a symbolic link at the file's own name does.
enum class LinkAtFile {
  Follow,  // the link is written through, where the system would follow it
  Refuse,  // the file is refused: a recorded frame never goes anywhere but its folder
};

// Makes `bytes` the whole content of `file`.
// - A regular file, or none, at the path is replaced at once: the bytes go to a temporary with
//   an unpredictable name of its own, created exclusively in the same folder, which is renamed
//   over the file only once complete; the folder is the one opened first, whatever is done to
//   its path meanwhile. A replaced file keeps its permissions.
// - A symbolic link is followed to its final target, which is replaced; the link stays. A link
//   in a folder that is sticky and that everyone may write to (such as /tmp) is followed only
//   if the writer or the folder's owner owns it, as the system itself follows such links:
//   whoever plants one there cannot make the file land on theirs.
// - Anything else (a folder, a device, a FIFO, a socket, a link to nothing, a loop of links)
//   is refused, as is the file that keep_from_replacement names.
// A failed write leaves the old file as it was and no temporary. Throws FileWriteError.
void write_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes,
                      LinkAtFile link = LinkAtFile::Follow);

// From now on no whole-file write replaces `file` (by any name or link that leads to it):
// the trace's own file, which a shot or a frame would otherwise unlink from under it. Each
// refusal gives `what` as its cause.
void keep_from_replacement(const std::filesystem::path& file, const std::string& what);

// Checks that `folder`, which files are about to be written into, is a folder of the
// writer's own: its owner could plant links or files at the names about to be written. Each
// platform's own; throws std::runtime_error with the cause alone.
void check_own_folder(const std::filesystem::path& folder);

}  // namespace kuimaru::console
