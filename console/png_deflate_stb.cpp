#include <cstdlib>
#include <limits>

// Only stb's deflate is used, from memory.
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "console/png_deflate.hpp"

namespace kuimaru::console {

bool append_deflated(std::vector<unsigned char>& bytes, std::vector<unsigned char>& out) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  int size = 0;
  unsigned char* stream =
      stbi_zlib_compress(bytes.data(), static_cast<int>(bytes.size()), &size, 8);
  if (!stream) return false;
  out.insert(out.end(), stream, stream + size);
  STBIW_FREE(stream);
  return true;
}

}  // namespace kuimaru::console
