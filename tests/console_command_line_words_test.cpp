#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_line_words.hpp"

namespace kuimaru::console {
namespace {

struct Split {
  std::wstring line;
  std::vector<std::wstring> words;
};

TEST(CommandLineWords, SplitsAsTheSystemSplitsAProgramsCommandLine) {
  const std::vector<Split> cases = {
      {L"kuimaru.exe --scale 2", {L"kuimaru.exe", L"--scale", L"2"}},
      {L"kuimaru.exe", {L"kuimaru.exe"}},
      {L"kuimaru.exe   a \t\tb  \t", {L"kuimaru.exe", L"a", L"b"}},
      // The program's name runs to its closing quote, backslashes and blanks included.
      {L"\"C:\\Program Files\\k\\\" x", {L"C:\\Program Files\\k\\", L"x"}},
      {L"\"k.exe\"a b", {L"k.exe", L"a", L"b"}},
      {L"C:\\k\\k.exe a", {L"C:\\k\\k.exe", L"a"}},
      // Quotes join blanks into a word and vanish; an empty pair is an empty word.
      {L"k.exe \"a b\" c", {L"k.exe", L"a b", L"c"}},
      {L"k.exe ab\"c d\"e f", {L"k.exe", L"abc de", L"f"}},
      {L"k.exe \"\" x \"\"", {L"k.exe", L"", L"x", L""}},
      {L"k.exe \"open to the end", {L"k.exe", L"open to the end"}},
      // Backslashes stand as they are unless a quote follows them.
      {L"k.exe C:\\a\\\\b\\", {L"k.exe", L"C:\\a\\\\b\\"}},
      {L"k.exe \"C:\\a b\\\\\" c", {L"k.exe", L"C:\\a b\\", L"c"}},
      {L"k.exe a\\\"b", {L"k.exe", L"a\"b"}},
      {L"k.exe a\\\\\\\"b \\\\\\\\\"c d\"", {L"k.exe", L"a\\\"b", L"\\\\c d"}},
      // Of a run of quotes, every third counted from the opening one stands as a quote.
      {L"k.exe \"a\"\"b\"", {L"k.exe", L"a\"b"}},
      {L"k.exe \"\"\"a b\"\"\"", {L"k.exe", L"\"a", L"b\""}},
      {L"k.exe a\"\"b c", {L"k.exe", L"ab", L"c"}},
      // Text beyond ASCII passes untouched.
      {L"k.exe --trace \"C:\\測量 記録\\杭丸.txt\"",
       {L"k.exe", L"--trace", L"C:\\測量 記録\\杭丸.txt"}},
  };
  for (const Split& split : cases) {
    EXPECT_EQ(command_line_words(split.line), split.words)
        << "line of " << split.line.size() << " code units, case " << (&split - cases.data());
  }
}

}  // namespace
}  // namespace kuimaru::console
