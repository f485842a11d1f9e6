// Build-time generator of the message catalogue: reads a translation in gettext's PO form
// (packaging/po/ja.po) and writes a C++ source with each English message and its translation,
// sorted by the English text, so that both editions carry the same catalogue without
// libintl. An entry marked fuzzy or left untranslated is left out, as msgfmt leaves it out:
// the program then says that message in English.
//
//   make_message_catalogue ja.po message_catalogue.cpp

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

class PoError : public std::runtime_error {
 public:
  PoError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

// The text of a quoted PO string, its escapes undone.
std::string unquoted(std::string_view quoted, int line) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
    throw PoError(line, "a string is not in double quotes");
  std::string text;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    char c = quoted[i];
    if (c == '"') throw PoError(line, "a double quote inside a string is not escaped");
    if (c == '\\') {
      if (i + 2 >= quoted.size()) throw PoError(line, "a string ends in a backslash");
      switch (quoted[++i]) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        default: throw PoError(line, "an escape other than \\n, \\t, \\\" and \\\\");
      }
    }
    text += c;
  }
  return text;
}

struct Entry {
  std::string english;
  std::string translation;
  bool fuzzy = false;
  int line = 0;
};

// The entries of the PO text, its header and its obsolete entries left out.
std::map<std::string, std::string> translations(std::istream& in) {
  std::map<std::string, std::string> catalogue;
  std::optional<Entry> entry;
  std::string* continued = nullptr;  // the string that a line of only a string continues
  bool next_fuzzy = false;
  bool header_seen = false;
  const auto finish = [&] {
    if (!entry) return;
    if (entry->english.empty()) {
      if (entry->translation.find("charset=UTF-8") == std::string::npos)
        throw PoError(entry->line, "the header does not say charset=UTF-8");
      header_seen = true;
    } else if (!entry->fuzzy && !entry->translation.empty()) {
      if (!catalogue.emplace(entry->english, entry->translation).second)
        throw PoError(entry->line, "the message is translated twice");
    }
    entry.reset();
    continued = nullptr;
  };
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string_view line(text);
    if (line.empty()) {
      finish();
    } else if (line.starts_with("#,")) {
      next_fuzzy = line.find("fuzzy") != std::string_view::npos;
    } else if (line.starts_with("#")) {
      // A comment, a previous text (#|) or an obsolete entry (#~).
    } else if (line.starts_with("msgid ")) {
      finish();
      entry = Entry{unquoted(line.substr(6), number), {}, next_fuzzy, number};
      next_fuzzy = false;
      continued = &entry->english;
    } else if (line.starts_with("msgstr ")) {
      if (!entry || continued != &entry->english)
        throw PoError(number, "msgstr without its msgid");
      entry->translation = unquoted(line.substr(7), number);
      continued = &entry->translation;
    } else if (line.starts_with("\"")) {
      if (!continued) throw PoError(number, "a string that continues nothing");
      *continued += unquoted(line, number);
    } else if (line.starts_with("msgctxt") || line.starts_with("msgid_plural") ||
               line.starts_with("msgstr[")) {
      throw PoError(number, "contexts and plural forms are not used by this catalogue");
    } else {
      throw PoError(number, "not a line of a PO file");
    }
  }
  finish();
  if (!header_seen) throw PoError(number, "no header entry");
  if (catalogue.empty()) throw PoError(number, "no message is translated");
  return catalogue;
}

// `text` as a C++ string literal, a line of it at a time; every byte outside printable ASCII
// as an octal escape, which takes exactly its three digits.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text[i] == '\n') {
      out += i + 1 < text.size() ? "\\n\"\n     \"" : "\\n";
    } else if (text[i] == '"' || text[i] == '\\') {
      (out += '\\') += text[i];
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += text[i];
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"";
}

std::string source(const std::map<std::string, std::string>& catalogue, const std::string& po) {
  std::ostringstream out;
  out << "// Generated by tools/make_message_catalogue from " << po << "; do not edit.\n\n"
      << "#include \"console/message_catalogue.hpp\"\n\n"
      << "namespace kuimaru::console {\nnamespace {\n\n"
      << "constexpr CatalogueEntry entries[] = {\n";
  // A std::map is in the order of the texts' bytes, as the look-up compares them.
  for (const auto& [english, translation] : catalogue)
    out << "    {" << literal(english) << ",\n     " << literal(translation) << "},\n";
  out << "};\n\n}  // namespace\n\n"
      << "const std::span<const CatalogueEntry> japanese_catalogue(entries);\n\n"
      << "}  // namespace kuimaru::console\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_message_catalogue PO_FILE OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_message_catalogue: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string text;
  try {
    const auto catalogue = translations(in);
    text = source(catalogue, std::filesystem::path(argv[1]).filename().string());
  } catch (const PoError& error) {
    std::cerr << "make_message_catalogue: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::cerr << "make_message_catalogue: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
