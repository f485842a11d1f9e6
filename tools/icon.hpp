#pragma once

// The program's icon: the mascot 杭丸 as the program draws it, on a transparent square.

#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.hpp"

namespace kuimaru::tools {

// The icon of `size` x `size` pixels, with alpha: transparent around the figure; below 32
// pixels the mascot's head alone, drawn for its size.
console::Image draw_icon(int size);

// A Windows icon file holding the icon at each of `sizes` (256 at most), each as a PNG;
// `file`, where it is meant to go, names it in errors. Throws std::runtime_error.
std::vector<unsigned char> ico_file(const std::filesystem::path& file,
                                    const std::vector<int>& sizes);

// The C++ source of the window's icon table (console/window_icon_table.hpp): the icon of
// `size` pixels, compiled into the window so that it is drawn once, when the program is built.
std::string window_icon_table_source(int size);

}  // namespace kuimaru::tools
