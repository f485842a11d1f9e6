#pragma once

// Texts from outside (a script's line, a program's first line) as a one-line message quotes
// them, so that nothing invisible hides in the message.

#include <cstddef>
#include <string>
#include <string_view>

namespace kuimaru::console {

// Tab, line feed and carriage return as \t, \n and \r, every other control byte as \xNN; cut,
// at the start of a character, after `limit` bytes, the cut marked by "…".
inline std::string shown(std::string_view text, std::size_t limit = std::string_view::npos) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool starts_character = (byte & 0xC0) != 0x80;
    if (out.size() >= limit && starts_character) return out + "…";
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char digits[] = "0123456789abcdef";
      out += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kuimaru::console
