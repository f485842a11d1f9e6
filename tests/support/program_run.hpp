#pragma once

// The kuimaru executable run through the shell, as a user runs it: its exit status and what it
// wrote.

#include <string>

namespace kuimaru::testing {

// What a run of the kuimaru executable gave.
struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs kuimaru with `arguments` (shell words) and `input` on its standard input, the command
// led by `environment` (shell words too, such as "env -u DISPLAY"). Its standard output goes to
// a file of the test's own unless `output` redirects it otherwise (shell words, such as ">&-").
Outcome run_kuimaru(const std::string& arguments, const std::string& input = "",
                    const std::string& environment = "", const std::string& output = "");

}  // namespace kuimaru::testing
