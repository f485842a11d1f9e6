#pragma once

// What the whole-file writer shares between platforms, and the one part each provides.

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace kuimaru::console {

// Why a file cannot be written, without the file's name; write_whole_file adds it.
class WriteFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail_to_write(const std::string& cause);

// Twelve letters and digits no one can guess ahead, for a temporary beside the target:
// whoever plants files or links there cannot make the temporary land on them.
std::string unguessable_suffix();
// Tests only: the suffixes come from `source` instead (nullptr: unguessable ones again), so
// that a test can plant a file or a link at the name a temporary gets.
void set_suffix_source_for_tests(std::string (*source)());

// Replaces `file` as write_whole_file promises; each platform's own. Throws WriteFailure.
void replace_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes);

}  // namespace kuimaru::console
