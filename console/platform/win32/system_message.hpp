#pragma once

// Windows' own words for its error codes, as UTF-8 text for the program's messages.

#include <string>
#include <string_view>

namespace kuimaru::console {

// The system's message for `code`, without its final full stop and line end; its first
// insert, if it has one, is `insert` (a file's name), any other is cut.
std::string system_message(unsigned long code, std::string_view insert = {});

// `what`, a colon and the system's message for the calling thread's last error.
std::string with_last_error(const std::string& what);

}  // namespace kuimaru::console
