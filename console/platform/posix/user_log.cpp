#include "console/user_log.hpp"

namespace kuimaru::console {

// A desktop's menu sends a program's standard error to the user's journal, or to
// ~/.xsession-errors where there is none: the line is there already.
void note_in_user_log(std::string_view) {}

}  // namespace kuimaru::console
