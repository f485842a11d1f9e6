#pragma once

// What the whole-file writer shares between platforms, and the one part each provides.

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "console/file_output.hpp"
#include "console/message.hpp"

namespace kuimaru::console {

// Why a file cannot be written, without the file's name; write_whole_file adds it.
class WriteFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail_to_write(const std::string& cause);

// The causes that every platform names alike, each a message.
inline constexpr const char* link_to_nothing = message_key("a symbolic link to nothing");
inline constexpr const char* link_loop = message_key("a loop of symbolic links");
inline constexpr const char* link_refused = message_key("a symbolic link, not a regular file");
inline constexpr const char* folder_refused = message_key("a folder, not a regular file");
inline constexpr const char* device_refused = message_key("a device, not a regular file");
inline constexpr const char* fifo_refused = message_key("a FIFO, not a regular file");

// The name of a new temporary beside the target: the same short length whatever the target's
// name (a target's name may be as long as the file system allows), and twelve letters and
// digits no one can guess ahead, so that whoever plants files or links there cannot make the
// temporary land on them.
std::string temporary_name();
// Tests only: the twelve letters come from `source` instead (nullptr: unguessable ones again),
// so that a test can plant a file or a link at the name a temporary gets.
void set_suffix_source_for_tests(std::string (*source)());

// Replaces `file` as write_whole_file promises; each platform's own. Throws WriteFailure.
void replace_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes,
                        LinkAtFile link);

}  // namespace kuimaru::console
