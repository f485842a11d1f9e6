#include <zlib.h>

#include <cstddef>
#include <limits>

#include "console/png_deflate.hpp"

namespace kuimaru::console {
namespace {

// Level 5: within a few per cent of level 6's size in two thirds of its time.
constexpr int deflate_level = 5;

// zlib's state, kept from one PNG to the next, so that recording a run's frames allocates
// nothing anew for each.
struct Deflater {
  z_stream stream{};
  bool ready = deflateInit(&stream, deflate_level) == Z_OK;

  Deflater() = default;
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

}  // namespace

bool append_deflated(std::vector<unsigned char>& bytes, std::vector<unsigned char>& out) {
  thread_local Deflater deflater;
  z_stream& stream = deflater.stream;
  if (!deflater.ready || bytes.size() > std::numeric_limits<uInt>::max() ||
      deflateReset(&stream) != Z_OK)
    return false;
  const std::size_t at = out.size();
  out.resize(at + deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data() + at;
  stream.avail_out = static_cast<uInt>(out.size() - at);
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  out.resize(at + stream.total_out);
  return done;
}

}  // namespace kuimaru::console
