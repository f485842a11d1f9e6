#pragma once

// What the program is given by its platform, made the same on every one: its arguments and
// PATH as UTF-8 text, and standard streams that carry bytes as written.

#include <optional>
#include <string>
#include <vector>

namespace kuimaru::console {

// The arguments after the program's own name, as UTF-8 text, or nothing when one is not valid
// Unicode text. Where the platform keeps the
// command line in another form (UTF-16 on Windows) it is read from there, not from `argv`.
// Also puts standard input, output and error into byte mode, so that the help, the error lines
// and a trace on standard output are the same bytes in every file and pipe; where a stream is
// a console that takes text in another form (UTF-16 on Windows), whole lines go to it so. It
// also makes a write past a limit of the file's size fail as any write that cannot be made,
// rather than end the program.
std::optional<std::vector<std::string>> platform_arguments(int argc, char** argv);

// The environment variable `name` (PATH, KUIMARU_AREA_PROGRAM) as UTF-8 text, empty when it is
// not set. Where the platform keeps the environment in another form (UTF-16 on Windows) it is
// read from there, so that a folder of any name is found as it stands.
std::string platform_variable(const char* name);

}  // namespace kuimaru::console
