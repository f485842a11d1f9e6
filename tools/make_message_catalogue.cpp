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
#include <utility>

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
        case 'n':
          c = '\n';
          break;
        case 't':
          c = '\t';
          break;
        case '"':
          c = '"';
          break;
        case '\\':
          c = '\\';
          break;
        default:
          throw PoError(line, "an escape other than \\n, \\t, \\\" and \\\\");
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

// Reads a PO text a line at a time into the catalogue, its header and its obsolete entries
// left out.
class PoReader {
 public:
  void take(std::string_view line, int number) {
    if (line.empty()) {
      finish_entry();
    } else if (line.starts_with("#,")) {
      next_fuzzy_ = line.find("fuzzy") != std::string_view::npos;
    } else if (line.starts_with("#")) {
      // A comment, a previous text (#|) or an obsolete entry (#~).
    } else if (line.starts_with("msgid ")) {
      finish_entry();
      entry_ = Entry{unquoted(line.substr(6), number), {}, next_fuzzy_, number};
      next_fuzzy_ = false;
      continued_ = &entry_->english;
    } else if (line.starts_with("msgstr ")) {
      if (!entry_ || continued_ != &entry_->english)
        throw PoError(number, "msgstr without its msgid");
      entry_->translation = unquoted(line.substr(7), number);
      continued_ = &entry_->translation;
    } else if (line.starts_with("\"")) {
      if (!continued_) throw PoError(number, "a string that continues nothing");
      *continued_ += unquoted(line, number);
    } else if (line.starts_with("msgctxt") || line.starts_with("msgid_plural") ||
               line.starts_with("msgstr[")) {
      throw PoError(number, "contexts and plural forms are not used by this catalogue");
    } else {
      throw PoError(number, "not a line of a PO file");
    }
  }

  // The catalogue, once `last` was the last line.
  std::map<std::string, std::string> catalogue(int last) {
    finish_entry();
    if (!header_seen_) throw PoError(last, "no header entry");
    if (catalogue_.empty()) throw PoError(last, "no message is translated");
    return std::move(catalogue_);
  }

 private:
  void finish_entry() {
    if (!entry_) return;
    if (entry_->english.empty()) {
      if (entry_->translation.find("charset=UTF-8") == std::string::npos)
        throw PoError(entry_->line, "the header does not say charset=UTF-8");
      header_seen_ = true;
    } else if (!entry_->fuzzy && !entry_->translation.empty()) {
      if (!catalogue_.emplace(entry_->english, entry_->translation).second)
        throw PoError(entry_->line, "the message is translated twice");
    }
    entry_.reset();
    continued_ = nullptr;
  }

  std::map<std::string, std::string> catalogue_;
  std::optional<Entry> entry_;
  std::string* continued_ = nullptr;  // the string that a line of only a string continues
  bool next_fuzzy_ = false;
  bool header_seen_ = false;
};

std::map<std::string, std::string> translations(std::istream& in) {
  PoReader reader;
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    reader.take(text, ++number);
  }
  return reader.catalogue(number);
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
