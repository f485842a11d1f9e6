/*
 * Runs the executable through a shell command line, with its input and captured output in files of
 * a fresh folder that is removed once they are read.
 */
#include "tests/support/program_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_support.hpp"

namespace kuimaru::testing {

Outcome run_kuimaru(const std::string& arguments, const std::string& input,
                    const std::string& environment, const std::string& output) {
  const auto folder = fresh_folder("cli");
  std::ofstream(folder / "in") << input;
  const std::string command = environment + " '" + kuimaru_executable().string() + "' " +
                              arguments + " < '" + (folder / "in").string() + "' " +
                              (output.empty() ? "> '" + (folder / "out").string() + "'" : output) +
                              " 2> '" + (folder / "err").string() + "'";
  const int status = std::system(command.c_str());
  // The texts are read before the folder goes; when `output` redirects elsewhere, no out file is
  // made and `out` is empty.
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(folder / "out"),
                  file_text(folder / "err")};
  std::filesystem::remove_all(folder);
  return outcome;
}

}  // namespace kuimaru::testing
