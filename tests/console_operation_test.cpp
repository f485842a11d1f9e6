#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/operation.hpp"
#include "console/operation_text.hpp"
#include "console/text_style.hpp"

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

// One change of style: `set` it, or `restate` it whole.
struct StyleChange {
  bool whole;
  TextStyle style;
};

struct PrinterCase {
  std::string name;
  std::optional<TextStyle> in_force;
  std::vector<StyleChange> changes;
  std::vector<std::string> colour_steps;
};

std::vector<std::string> colour_steps(const Operations& operations) {
  std::vector<std::string> steps;
  for (const Operation& operation : operations) steps.push_back(describe(operation, {}));
  return steps;
}

TEST(TextPrinter, ChangesOnlyWhatDiffersUnlessItRestates) {
  const TextStyle grey_mode_0{palette::grey, 0};
  const TextStyle green_only{palette::green, std::nullopt};
  const std::vector<PrinterCase> cases{
      {"a state not known is set whole", std::nullopt, {{false, key_style}}, {"color 0 - 4"}},
      {"the style in force sets nothing", key_style, {{false, key_style}}, {}},
      {"only the foreground differs",
       key_style,
       {{false, {palette::light_grey, 4}}},
       {"color 7 - -"}},
      {"only the mode differs", key_style, {{false, {palette::black, 0}}}, {"color - - 0"}},
      {"both differ", key_style, {{false, grey_mode_0}}, {"color 1 - 0"}},
      {"a style without a mode keeps the mode", key_style, {{false, green_only}}, {"color 2 - -"}},
      {"the state follows each change",
       std::nullopt,
       {{false, key_style}, {false, grey_mode_0}, {false, grey_mode_0}, {false, key_style}},
       {"color 0 - 4", "color 1 - 0", "color 0 - 4"}},
      {"restating sets the style in force again",
       key_style,
       {{true, key_style}, {true, green_only}, {true, green_only}},
       {"color 0 - 4", "color 2 - -", "color 2 - -"}},
      {"a restated style is in force for set",
       std::nullopt,
       {{true, grey_mode_0}, {false, grey_mode_0}},
       {"color 1 - 0"}},
  };
  for (const PrinterCase& c : cases) {
    Operations out;
    TextPrinter texts(out, c.in_force);
    for (const StyleChange& change : c.changes) {
      if (change.whole) {
        texts.restate(change.style);
      } else {
        texts.set(change.style);
      }
    }
    EXPECT_EQ(colour_steps(out), c.colour_steps) << c.name;
  }
}

TEST(TextPrinter, PrintsEachTextAtItsCellAfterItsStyle) {
  Operations out;
  TextPrinter texts(out, key_style);
  texts.text_at(3, 4, "ご注意！", {palette::green, 4});
  texts.text_at(5, 6, "体験版");
  EXPECT_EQ(colour_steps(out),
            (std::vector<std::string>{"color 2 - -", "locate 3 4", "print 0 0 0 0 \"ご注意！\"",
                                      "locate 5 6", "print 0 0 0 0 \"体験版\""}));
}

}  // namespace
}  // namespace kuimaru::console
