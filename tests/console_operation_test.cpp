#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "console/operation.hpp"
#include "console/operation_text.hpp"

namespace kuimaru::console {
namespace {

// Captions made at run time, each from a temporary that is gone once text_at returns; the
// litter afterwards takes the freed memory over, so a caption that only pointed at it would
// read the litter (or, under the address sanitizer, fail).
TEST(PrintOperation, KeepsACaptionMadeAtRunTime) {
  Operations out;
  for (int k = 1; k <= 4; ++k) {
    text_at(out, 2, k, "【カテゴリ" + std::to_string(k) + "の見出しを表示します】");
  }
  const std::vector<std::string> litter(16, std::string(64, 'x'));
  ASSERT_EQ(out.size(), 8U);
  for (int k = 1; k <= 4; ++k) {
    const Operation& print = out[static_cast<std::size_t>(2 * k - 1)];
    ASSERT_TRUE(std::holds_alternative<Print>(print));
    const std::string caption = "【カテゴリ" + std::to_string(k) + "の見出しを表示します】";
    EXPECT_EQ(std::get<Print>(print).text, caption);
    EXPECT_EQ(describe(print, {}), "print 0 0 0 0 \"" + caption + "\"");
  }
  EXPECT_EQ(litter.front(), std::string(64, 'x'));
}

TEST(PrintOperation, CopiesAreIndependentOfTheirOriginal) {
  Operation original = Print{"ご注意！"};
  const Operation copy = original;
  std::get<Print>(original).text = "体験版";
  EXPECT_EQ(std::get<Print>(copy).text, "ご注意！");
}

TEST(StartProgramOperation, KeepsANameMadeAtRunTime) {
  std::string name = "KAZEMIRO" + std::string(".exe");
  const Operation start = StartProgram{name};
  name.assign(40, 'x');
  EXPECT_EQ(describe(start, {}), "run \"KAZEMIRO.exe\"");
}

TEST(Blanks, AreExactlyTheirCountOfSpaces) {
  for (const std::size_t n : {0U, 1U, 53U, 65U, 80U}) {
    const std::string run = blanks(n);
    EXPECT_EQ(run.size(), n);
    EXPECT_EQ(std::count(run.begin(), run.end(), ' '), static_cast<std::ptrdiff_t>(n)) << n;
  }
}

}  // namespace
}  // namespace kuimaru::console
