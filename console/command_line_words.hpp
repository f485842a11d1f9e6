#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kuimaru::console {

// The words of a Windows command line, split as the system's own splitter does, the program's
// name first: that name runs to the next quote if it starts with one, else to the next blank;
// after it, blanks (space, tab) outside quotes part the words; a quote opens or closes a quoted
// part; 2n backslashes before a quote give n backslashes and the quote acts, 2n + 1 give n and a
// plain quote; other backslashes stand as they are; and of a run of quotes, every third one
// counted from an opening quote is a plain quote. Splitting it here spares the program the
// shell library and all it loads. Code units of any width are taken as UTF-16's.
std::vector<std::wstring> command_line_words(std::wstring_view command_line);

}  // namespace kuimaru::console
