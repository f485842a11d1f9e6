// make_glyph_table <unifont_jp.hex> <output.cpp>
//
// Builds the console's glyph table: every printable character of CP932, as the C library's
// iconv knows it, with its glyph from GNU Unifont's Japanese hex file. The output is a C++
// source of static data ordered by code point, so the program needs no font file and does no
// parsing when it starts. The output is written whole or not at all.

#include <errno.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A one-line reason for failing; main prints it.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int glyph_rows = 16;

using Bitmap = std::vector<std::uint8_t>;  // 16 rows of 1 or 2 bytes, leftmost pixel in bit 7

struct Character {
  char32_t code_point;
  std::uint16_t code;  // CP932: one byte or lead << 8 | trail
  int columns;
  Bitmap rows;
};

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string describe(char32_t code_point, std::uint16_t code) {
  return "U+" + hex(code_point, 4) + " (CP932 0x" + hex(code, code > 0xFF ? 4 : 2) + ")";
}

// The hex file: "XXXX:" and 32 hex digits (8 x 16 pixels) or 64 (16 x 16).
std::map<char32_t, Bitmap> read_hex_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Failure("cannot open " + file.string() + ": " + std::strerror(errno));
  std::map<char32_t, Bitmap> glyphs;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto bad_line = [&](const std::string& why) {
      return Failure(file.string() + ":" + std::to_string(number) + ": bad line: " + why);
    };
    const auto colon = line.find(':');
    const std::size_t digits = colon == std::string::npos ? 0 : line.size() - colon - 1;
    if (colon < 4 || colon > 6 || (digits != 32 && digits != 64)) {
      throw bad_line("expected a code point, ':' and 32 or 64 hex digits");
    }
    if (line.find_first_not_of("0123456789ABCDEFabcdef") != colon ||
        line.find_first_not_of("0123456789ABCDEFabcdef", colon + 1) != std::string::npos) {
      throw bad_line("not a hex digit");
    }
    const auto code_point = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    Bitmap bitmap(digits / 2);
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
      bitmap[i] =
          static_cast<std::uint8_t>(std::stoul(line.substr(colon + 1 + 2 * i, 2), nullptr, 16));
    }
    if (!glyphs.emplace(code_point, std::move(bitmap)).second) {
      throw bad_line("U+" + hex(code_point, 4) + " given twice");
    }
  }
  if (in.bad()) throw Failure("cannot read " + file.string() + ": " + std::strerror(errno));
  return glyphs;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw Failure(std::string("iconv cannot convert from ") + from + " to " + to + ": " +
                    std::strerror(errno));
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The converted bytes, or nothing where iconv refuses the input.
  std::optional<std::string> operator()(std::string input) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char output[16];
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output;
    std::size_t out_left = sizeof output;
    if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    return std::string(output, out);
  }

 private:
  iconv_t cd_;
};

std::string code_bytes(std::uint16_t code) {
  std::string bytes;
  if (code > 0xFF) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  return bytes;
}

std::vector<std::uint16_t> cp932_codes() {
  std::vector<std::uint16_t> codes;
  for (unsigned byte = 0x20; byte <= 0x7E; ++byte) codes.push_back(byte);
  for (unsigned byte = 0xA1; byte <= 0xDF; ++byte) codes.push_back(byte);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail != 0x7F) codes.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
    }
  }
  return codes;
}

bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// Code point -> CP932 code. Where several codes give one code point, the one that iconv gives
// for the code point back is kept.
std::map<char32_t, std::uint16_t> cp932_repertoire() {
  const Converter to_unicode("UTF-32LE", "CP932");
  const Converter to_cp932("CP932", "UTF-32LE");
  std::map<char32_t, std::vector<std::uint16_t>> codes_of;
  for (const auto code : cp932_codes()) {
    const auto unicode = to_unicode(code_bytes(code));
    if (!unicode || unicode->size() != 4) continue;
    char32_t code_point;
    std::memcpy(&code_point, unicode->data(), 4);
    if (!is_control(code_point)) codes_of[code_point].push_back(code);
  }
  std::map<char32_t, std::uint16_t> repertoire;
  for (const auto& [code_point, codes] : codes_of) {
    std::uint16_t kept = codes.front();
    if (codes.size() > 1) {
      const auto back = to_cp932(std::string(reinterpret_cast<const char*>(&code_point), 4));
      std::uint16_t back_code = 0;
      for (const char byte : back.value_or("")) {
        back_code = static_cast<std::uint16_t>(back_code << 8 | static_cast<unsigned char>(byte));
      }
      if (std::find(codes.begin(), codes.end(), back_code) == codes.end()) {
        throw Failure("U+" + hex(code_point, 4) +
                      " comes from several CP932 codes, but iconv converts it back to none");
      }
      kept = back_code;
    }
    repertoire.emplace(code_point, kept);
  }
  return repertoire;
}

// An 8-pixel glyph of a double-byte character keeps 4 blank columns on either side.
Bitmap centred(const Bitmap& narrow) {
  Bitmap wide;
  for (const auto row : narrow) {
    wide.push_back(static_cast<std::uint8_t>(row >> 4));
    wide.push_back(static_cast<std::uint8_t>(row << 4));
  }
  return wide;
}

struct Table {
  std::vector<Character> characters;
  int centred = 0;   // double-byte characters with an 8-pixel glyph
  int no_glyph = 0;  // repertoire characters the hex file has no glyph for, left out
};

Table build_table(const std::map<char32_t, Bitmap>& glyphs) {
  Table table;
  for (const auto& [code_point, code] : cp932_repertoire()) {
    const auto glyph = glyphs.find(code_point);
    if (glyph == glyphs.end()) {
      ++table.no_glyph;
      continue;
    }
    if (code_point > 0xFFFF) {
      throw Failure(describe(code_point, code) + " lies beyond U+FFFF, where the table holds none");
    }
    const bool single_byte = code <= 0xFF;
    const bool narrow = glyph->second.size() == glyph_rows;
    if (single_byte && !narrow) {
      throw Failure(describe(code_point, code) + " takes one column but has a 16-pixel glyph");
    }
    if (!single_byte && narrow) ++table.centred;
    table.characters.push_back({code_point, code, single_byte ? 1 : 2,
                                single_byte || !narrow ? glyph->second : centred(glyph->second)});
  }
  return table;
}

// The bytes as a braced list of numbers.
std::string byte_list(const Bitmap& bytes) {
  std::string list = "{";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    list += (i ? "," : "") + std::to_string(bytes[i]);
  }
  return list + "}";
}

std::string table_source(const Table& table, const std::string& source_name) {
  std::ostringstream out;
  out << "// Generated by make_glyph_table from " << source_name << "; do not edit.\n"
      << "// " << table.characters.size() << " CP932 characters, ordered by code point; "
      << table.centred << " double-byte characters with 8-pixel glyphs centred; " << table.no_glyph
      << " without a glyph left out.\n\n"
      << "#include <cstddef>\n\n#include \"console/glyphs.hpp\"\n\n"
      << "namespace kuimaru::console::glyph_data {\n\n"
      << "extern constinit const Glyph table[] = {\n";
  for (const auto& character : table.characters) {
    out << "    {0x" << hex(character.code_point, 4) << ", 0x"
        << hex(character.code, character.code > 0xFF ? 4 : 2) << ", " << character.columns << ", "
        << byte_list(character.rows) << "},\n";
  }
  out << "};\n\nextern constinit const std::size_t count = " << table.characters.size()
      << ";\n\n}  // namespace kuimaru::console::glyph_data\n";
  return out.str();
}

// A temporary file beside the output, renamed over it once it is complete.
void write_whole(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path temporary =
      file.string() + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::ofstream out(temporary, std::ios::binary);
    if (out) out << text;
    if (out) out.close();
    if (!out) {
      const std::string cause = std::strerror(errno);
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw Failure("cannot write " + temporary.string() + ": " + cause);
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw Failure("cannot rename " + temporary.string() + " to " + file.string() + ": " +
                  error.message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_glyph_table <unifont_jp.hex> <output.cpp>\n");
    return 2;
  }
  try {
    const std::filesystem::path hex_file = argv[1];
    const Table table = build_table(read_hex_file(hex_file));
    write_whole(argv[2], table_source(table, hex_file.filename().string()));
    std::printf(
        "glyph table: %zu characters, %d narrow double-byte glyphs centred, %d without a "
        "glyph left out\n",
        table.characters.size(), table.centred, table.no_glyph);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_glyph_table: %s\n", failure.what());
    return 1;
  }
}
