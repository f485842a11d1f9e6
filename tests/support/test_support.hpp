#pragma once

// Helpers shared by the tests.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "console/rgb.hpp"

namespace kuimaru::testing {

// Generous for any machine, however loaded: a deadline for something to happen, never a
// measure of how fast it happens.
inline constexpr std::chrono::seconds patience{30};

// Performs every operation on `console`, a headless one by default.
void render(console::Console& console, const console::Operations& operations);

// The trace lines of `operations`, each described in the console's initial state.
std::vector<std::string> described(const console::Operations& operations);

// A fresh empty folder under the system's temporary folder, named after the running test.
std::filesystem::path fresh_folder(const std::string& name);

// The kuimaru executable that this build made.
std::filesystem::path kuimaru_executable();

// Writes `body` to `file`, a script its owner may run.
void write_executable(const std::filesystem::path& file, const std::string& body);

// Whether `file` exists within `deadline`: a wait for a program started beside the test.
bool wait_for_file(const std::filesystem::path& file,
                   std::chrono::milliseconds deadline = patience);

// All of the file's bytes; empty when it cannot be read.
std::string file_text(const std::filesystem::path& file);

}  // namespace kuimaru::testing
