// The fault's record on POSIX systems: KEY=value lines in a file of the user's state folder.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "console/fault_platform.hpp"
#include "console/file_output.hpp"
#include "console/message.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;

constexpr const char* record_file = "kuimaru/fault-record";

// $XDG_STATE_HOME, or ~/.local/state where it is unset, empty or relative (a relative one is
// to be ignored).
fs::path state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    throw std::runtime_error(localized(
        "cannot write the fault's record: neither XDG_STATE_HOME nor HOME names a folder"));
  }
  return fs::path(home) / ".local/state";
}

}  // namespace

std::string write_fault_record(const std::vector<RecordValue>& record) {
  const fs::path file = state_folder() / record_file;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) {
    throw std::runtime_error(localized("cannot make the folder %s: %s",
                                       {utf8_string(file.parent_path()), error.message()}));
  }
  const std::string text = fault_record_text(record);
  write_whole_file(file, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  return utf8_string(file);
}

}  // namespace kuimaru::console
