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

// Reads a PNG file into 0x00RRGGBB pixels; sets width and height. Throws on failure.
std::vector<console::Pixel> read_png(const std::filesystem::path& file, int& width, int& height);

// A fresh empty folder under the system's temporary folder, named after the running test.
std::filesystem::path fresh_folder(const std::string& name);

// The kuimaru executable that this build made.
std::filesystem::path kuimaru_executable();

}  // namespace kuimaru::testing
