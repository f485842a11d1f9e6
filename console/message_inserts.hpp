#pragma once

// A system's message as its catalogue holds it, with its inserts ("%1", "%2!s!") and escapes
// ("%n", "%%") still in it, made into text for the user: no placeholder reaches the user.

#include <string>
#include <string_view>

namespace kuimaru::console {

// `message` with its first insert filled with `first` (or cut, when `first` is empty) and every
// other insert cut; "%%" is "%", a line or tab escape a blank, and "%0" ends the text. Runs of
// blanks become one, and the text has none at either end.
std::string filled_inserts(std::string_view message, std::string_view first);

}  // namespace kuimaru::console
