#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/operation.hpp"
#include "console/operation_text.hpp"
#include "console/text_style.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::console {
namespace {

// Captions made at run time, each from a temporary that is gone once text_at returns; the
// litter afterwards takes the freed memory over, so a caption that only pointed at it would
// read the litter (or, under the address sanitizer, fail).
std::string heading(int k) {
  return "【カテゴリ" + std::to_string(k) + "の見出しを表示します】";
}

// The coordinate window maps its corners onto the picture's, linearly, radii with the x axis;
// the whole picture's window, set again after another, maps every coordinate onto itself.
TEST(CoordinateWindowOperation, MapsLogicalCoordinatesOntoThePicture) {
  // clang-format off
  const struct { CoordinateWindow window; Operation drawn; int x, y; } cases[] = {
      {{0, 0, 639, 431},       FilledBox{10, 10, 10, 10, 0},    10,  10},
      {{0, 0, 319.5f, 215.5f}, FilledBox{100, 100, 100, 100, 0}, 200, 200},
      {{100, 100, 739, 531},   FilledBox{110, 110, 110, 110, 0}, 10,  10},
      {{0, 0, 319.5f, 215.5f}, Disc{100, 100, 10, 0},           220, 200},
      {{0, 0, 639, 431},       FilledBox{300.4f, 299.5f, 300.4f, 299.5f, 0}, 300, 300},
  };
  // clang-format on
  Console console;
  for (const auto& c : cases) {
    console.perform(Clear{4});
    console.perform(c.window);
    console.perform(c.drawn);
    EXPECT_EQ(console.picture().pixel(c.x, c.y), black) << c.x << ", " << c.y;
    EXPECT_EQ(console.picture().pixel(c.x + 1, c.y), white) << c.x + 1 << ", " << c.y;
  }
}

TEST(PrintOperation, KeepsACaptionMadeAtRunTime) {
  Operations out;
  for (int k = 1; k <= 4; ++k) text_at(out, 2, k, heading(k));
  const std::vector<std::string> litter(16, std::string(64, 'x'));
  std::vector<std::string> expected;
  for (int k = 1; k <= 4; ++k) {
    expected.push_back("locate 2 " + std::to_string(k));
    expected.push_back("print 0 0 0 0 \"" + heading(k) + "\"");
  }
  EXPECT_EQ(testing::described(out), expected);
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

// The colour steps that a printer puts out for the case's changes.
std::vector<std::string> printed(const PrinterCase& c) {
  Operations out;
  TextPrinter texts(out, c.in_force);
  for (const StyleChange& change : c.changes) {
    if (change.whole) {
      texts.restate(change.style);
    } else {
      texts.set(change.style);
    }
  }
  return testing::described(out);
}

TEST(TextPrinter, ChangesOnlyWhatDiffersUnlessItRestates) {
  const TextStyle grey_mode_0{palette::paint, 0};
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
  for (const PrinterCase& c : cases) EXPECT_EQ(printed(c), c.colour_steps) << c.name;
}

TEST(TextPrinter, PrintsEachTextAtItsCellAfterItsStyle) {
  Operations out;
  TextPrinter texts(out, key_style);
  texts.text_at(3, 4, "ご注意！", {palette::green, 4});
  texts.text_at(5, 6, "体験版");
  EXPECT_EQ(testing::described(out),
            (std::vector<std::string>{"color 2 - -", "locate 3 4", "print 0 0 0 0 \"ご注意！\"",
                                      "locate 5 6", "print 0 0 0 0 \"体験版\""}));
}

// A real is printed as the program passed it: whole numbers plain, a fraction in its shortest
// form, minus zero as 0, and a whole number whose shortest form is in powers of ten so.
TEST(RealText, IsTheShortestFormOfTheValue) {
  struct Case {
    Real value;
    const char* text;
  };
  const Case cases[] = {{449.5f, "449.5"}, {0.3f, "0.3"},         {-0.0f, "0"},
                        {0, "0"},          {640, "640"},          {-12, "-12"},
                        {-0.5f, "-0.5"},   {99999, "99999"},      {-99999, "-99999"},
                        {100000, "1e+05"}, {-1e6f, "-1e+06"},     {123456, "123456"},
                        {1e-7f, "1e-07"},  {16777216, "16777216"}};
  for (const Case& c : cases) EXPECT_EQ(format_real(c.value), c.text) << c.text;
  EXPECT_EQ(format_real(std::numeric_limits<Real>::infinity()), "inf");
}

// Every whole number and every half near the picture prints as the shortest round-trip form.
TEST(RealText, AgreesWithTheShortestRoundTripFormAroundThePicture) {
  for (int twice = -2 * 200000; twice <= 2 * 200000; ++twice) {
    const Real value = Real(twice) / 2;
    char digits[32];
    const std::string shortest(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    ASSERT_EQ(format_real(value), shortest == "-0" ? "0" : shortest) << twice;
  }
}

// Whole numbers, the small ones the lines are full of and every other, print as their digits.
TEST(OperationText, WholeNumbersPrintAsTheirDecimalDigits) {
  std::vector<int> numbers{std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                           -100000, 99999, 123456789};
  for (int n = -1100; n <= 1100; ++n) numbers.push_back(n);
  for (const int n : numbers) {
    ASSERT_EQ(describe(Pause{n}, {}), "wait " + std::to_string(n));
    ASSERT_EQ(describe(Line{Real(n % 100000), 0, 0, 0, n}, {}),
              "line " + std::to_string(n % 100000) + " 0 0 0 " + std::to_string(n));
  }
}

// Appending describes the operation after what the buffer holds, with the same words.
TEST(OperationText, AppendsTheSameLineAfterWhatIsThere) {
  const ConsoleState state{};
  const Operation operations[] = {Colours{0, std::nullopt, 4},
                                  Ellipse{589, 400, 10, 0, 0.3f},
                                  Box{139, 343, 440.5f, 341, 14},
                                  Print{"体験版"},
                                  Pause{200},
                                  Halt{}};
  const char* lines[] = {"color 0 - 4",
                         "ellipse 589 400 10 0 0.3",
                         "box 139 343 440.5 341 14",
                         "print 0 0 0 0 \"体験版\"",
                         "wait 200",
                         "stop"};
  std::string line = "> ";
  for (std::size_t i = 0; i < std::size(operations); ++i) {
    EXPECT_EQ(describe(operations[i], state), lines[i]);
    line.resize(2);
    append_description(line, operations[i], state);
    EXPECT_EQ(line, std::string("> ") + lines[i]);
  }
}

}  // namespace
}  // namespace kuimaru::console
