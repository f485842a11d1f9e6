#pragma once

// Helpers shared by the tests.

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "console/rgb.hpp"

namespace kuimaru::testing {

// Performs every operation on `console`, a headless one by default.
void render(console::Console& console, const console::Operations& operations);

// A fresh empty folder under the system's temporary folder, named after the running test.
std::filesystem::path fresh_folder(const std::string& name);

// The kuimaru executable that this build made.
std::filesystem::path kuimaru_executable();

}  // namespace kuimaru::testing
