#pragma once

// The program's icon: the mascot 杭丸 as the program draws it, on a transparent square.

#include <filesystem>
#include <vector>

#include "console/screen.hpp"

namespace kuimaru::tools {

// The icon of `size` x `size` pixels, with alpha: transparent around the figure.
console::Image draw_icon(int size);

// A Windows icon file holding the icon at each of `sizes` (256 at most), each as a PNG;
// `file`, where it is meant to go, names it in errors. Throws std::runtime_error.
std::vector<unsigned char> ico_file(const std::filesystem::path& file,
                                    const std::vector<int>& sizes);

}  // namespace kuimaru::tools
