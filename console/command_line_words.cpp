#include "console/command_line_words.hpp"

namespace kuimaru::console {
namespace {

constexpr auto npos = std::wstring_view::npos;

bool blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

void skip_blanks(std::wstring_view line, std::size_t& at) {
  while (at < line.size() && blank(line[at])) ++at;
}

// The program's name runs to the next quote if it starts with one, else to the next blank.
std::wstring program_name(std::wstring_view line, std::size_t& at) {
  if (at < line.size() && line[at] == L'"') {
    const std::size_t close = line.find(L'"', ++at);
    std::wstring name(line.substr(at, close == npos ? npos : close - at));
    at = close == npos ? line.size() : close + 1;
    return name;
  }
  std::wstring name;
  while (at < line.size() && !blank(line[at])) name += line[at++];
  return name;
}

// The words after the program's name, one code unit at a time.
class WordSplitter {
 public:
  WordSplitter(std::wstring_view line, std::size_t at) : line_(line), at_(at) {}

  void split_into(std::vector<std::wstring>& words) {
    skip_blanks(line_, at_);
    while (at_ < line_.size()) {
      const wchar_t c = line_[at_];
      if (blank(c) && quotes_ == 0) {
        end_word(words);
        continue;
      }
      in_word_ = true;
      if (c == L'"') {
        take_quotes();
      } else {
        take(c);
      }
    }
    if (in_word_) words.push_back(std::move(word_));
  }

 private:
  void end_word(std::vector<std::wstring>& words) {
    words.push_back(std::move(word_));
    word_.clear();
    in_word_ = false;
    backslashes_ = 0;
    skip_blanks(line_, at_);
  }

  void take(wchar_t c) {
    word_ += c;
    backslashes_ = c == L'\\' ? backslashes_ + 1 : 0;
    ++at_;
  }

  // 2n backslashes before a quote give n and the quote acts, 2n + 1 give n and a plain quote;
  // of a run of quotes, every third one counted from an opening quote is a plain quote.
  void take_quotes() {
    word_.resize(word_.size() - backslashes_ / 2);
    if (backslashes_ % 2 == 1) {
      word_.back() = L'"';
    } else {
      ++quotes_;
    }
    backslashes_ = 0;
    for (++at_; at_ < line_.size() && line_[at_] == L'"'; ++at_) {
      if (++quotes_ == 3) {
        word_ += L'"';
        quotes_ = 0;
      }
    }
    if (quotes_ == 2) quotes_ = 0;
  }

  std::wstring_view line_;
  std::size_t at_;
  std::wstring word_;
  bool in_word_ = false;
  int quotes_ = 0;  // the quotes counted since the last opening one; odd inside a quoted part
  std::size_t backslashes_ = 0;
};

}  // namespace

std::vector<std::wstring> command_line_words(std::wstring_view line) {
  std::size_t at = 0;
  std::vector<std::wstring> words{program_name(line, at)};
  WordSplitter(line, at).split_into(words);
  return words;
}

}  // namespace kuimaru::console
