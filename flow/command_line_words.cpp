/*
 * Splits a Windows-style command line into words, the program name first. In the name backslashes
 * are ordinary characters and a leading quote runs to the next one. An empty line still gives one
 * word, an empty one.
 */
#include "flow/command_line_words.hpp"

namespace kuimaru::flow {
namespace {

bool blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<std::wstring> command_line_words(std::wstring_view line) {
  std::vector<std::wstring> words;
  std::size_t at = 0;

  std::wstring program;
  if (at < line.size() && line[at] == L'"') {
    const std::size_t close = line.find(L'"', ++at);
    program =
        line.substr(at, close == std::wstring_view::npos ? std::wstring_view::npos : close - at);
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && !blank(line[at])) program += line[at++];
  }
  words.push_back(std::move(program));

  while (at < line.size() && blank(line[at])) ++at;
  std::wstring word;
  // Set apart from word's length, so that "" still yields an empty word.
  bool in_word = false;
  int quotes = 0;  // the quotes counted since the last opening one; odd inside a quoted part
  std::size_t backslashes = 0;
  while (at < line.size()) {
    const wchar_t c = line[at];
    if (blank(c) && quotes == 0) {
      words.push_back(std::move(word));
      word.clear();
      in_word = false;
      backslashes = 0;
      while (at < line.size() && blank(line[at])) ++at;
      continue;
    }
    in_word = true;
    if (c == L'\\') {
      word += c;
      ++backslashes;
      ++at;
      continue;
    }
    if (c != L'"') {
      word += c;
      backslashes = 0;
      ++at;
      continue;
    }
    // Three backslashes and a quote: 3 / 2 = 1 is dropped, and the odd count turns the last one
    // left into a literal quote.
    word.resize(word.size() - backslashes / 2);
    if (backslashes % 2 == 1) {
      word.back() = L'"';
    } else {
      ++quotes;
    }
    backslashes = 0;
    ++at;
    for (; at < line.size() && line[at] == L'"'; ++at) {
      // In "a""b" the quote after a makes 2, the next 3: a quote is added and the quoted part
      // ends.
      if (++quotes == 3) {
        word += L'"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace kuimaru::flow
