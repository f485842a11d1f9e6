#pragma once

// The printed form of an operation, one line, as the trace shows it.

#include <string>

#include "console/console.hpp"
#include "console/operation.hpp"

namespace kuimaru::console {

// A real as the program passed it: a whole number without a decimal point, a fraction in its
// shortest form (449.5, 0.3).
std::string format_real(Real value);

// `state` is the console's state before the operation (a text shows where it starts and the
// colour and mode it is printed in).
std::string describe(const Operation& operation, const ConsoleState& state);
// The same, appended to `line`: a caller that describes step after step reuses one buffer.
void append_description(std::string& line, const Operation& operation, const ConsoleState& state);

}  // namespace kuimaru::console
