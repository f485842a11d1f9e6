#pragma once

// The deflating of a PNG's rows into the zlib stream of its image data: by zlib where the build
// has it, else by stb's own encoder (the web edition, whose toolchain has no zlib). The build
// links one of the two.

#include <vector>

namespace kuimaru::console {

// Appends the zlib stream of `bytes` to `out`; false when it cannot. `bytes` is left as it was.
bool append_deflated(std::vector<unsigned char>& bytes, std::vector<unsigned char>& out);

}  // namespace kuimaru::console
