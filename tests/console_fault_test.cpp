// The fault handler's shared part: the box's text, the record's six values, and the handover
// from the handler to the run that reports the fault.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/fault.hpp"

namespace kuimaru {
namespace {

using console::Fault;
using console::RunMode;

// The box shows the module and the statement alone; run mode, address and code are left out. An
// empty module name gets the placeholder, while the statement number is still printed, here 0.
TEST(FaultBox, NamesTheModuleAndTheStatementOrTheUnknownModule) {
  EXPECT_EQ(console::fault_box_text({"category_transition", 21, RunMode::Window, 0, 11}),
            "続行不可能なエラーが発生しました category_transition [21行]");
  EXPECT_EQ(console::fault_box_text({"", 0, RunMode::Headless, 0, 11}),
            "続行不可能なエラーが発生しました (モジュール名不明) [0行]");
}

TEST(FaultRecord, HoldsTheSixValuesInOrderWithTheNumbersAsNumbers) {
  // The address has 12 hex digits, so its text is padded with zeros to 16: 0x00007f3a12c04e10. It
  // stays text, without a number, unlike the statement and the code.
  const Fault fault{"row_flash", 2, RunMode::Headless, 0x7f3a12c04e10, 11};
  const auto record = console::fault_record(fault, "Linux", "1.0.0");
  // Must stop the test on failure: the loop below runs to the record's size, and a longer record
  // would read past the six expected rows.
  ASSERT_EQ(record.size(), 6U);
  // clang-format off
  const struct { const char* name; const char* text; std::optional<std::uint32_t> number; } expected[] = {
      {"XMODL", "row_flash",          std::nullopt},
      {"XLINE", "2",                  2},
      {"XMODE", "Linux headless",     std::nullopt},
      {"XRTL",  "1.0.0",              std::nullopt},
      {"XADDR", "0x00007f3a12c04e10", std::nullopt},
      {"XCODE", "11",                 11},
  };
  // clang-format on
  for (std::size_t i = 0; i < record.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(record[i].name, expected[i].name);
    EXPECT_EQ(record[i].text, expected[i].text);
    EXPECT_EQ(record[i].number, expected[i].number);
  }
  EXPECT_EQ(console::fault_record_text(record),
            "XMODL=row_flash\nXLINE=2\nXMODE=Linux headless\nXRTL=1.0.0\n"
            "XADDR=0x00007f3a12c04e10\nXCODE=11\n");
  // The code 3221225477 is above the signed 32-bit maximum, so it has to be held unsigned.
  EXPECT_EQ(
      console::fault_record({"", 0, RunMode::Window, 0, 3221225477U}, "Windows", "1.0.0")[0].text,
      "(モジュール名不明)");
}

std::vector<std::string> words_of(const console::FaultHandover& handover) {
  return {handover.words().begin(), handover.words().end()};
}

// A round trip: fill() writes the words and handed_over_fault() reads them back. Address and code
// are the largest 64-bit and 32-bit values, so a narrower or signed reading would show.
TEST(FaultHandover, CarriesTheRunningStatementToTheReportingRun) {
  console::RunningStatement statement;
  statement.begin("mascot_figure");
  // Seven steps after begin() give statement 7, so counting starts from 0.
  for (int i = 0; i < 7; ++i) statement.next();
  console::FaultHandover handover;
  handover.fill(statement, RunMode::Headless, 0xffffffffffffffff, 4294967295U);
  EXPECT_EQ(console::handed_over_fault(words_of(handover)),
            (Fault{"mascot_figure", 7, RunMode::Headless, 0xffffffffffffffff, 4294967295U}));
  EXPECT_STREQ(handover.line(), "kuimaru: 続行不可能なエラーが発生しました mascot_figure [7行]\n");

  statement.end();
  // The same handover is filled again, so nothing of the longer first name may remain. The words
  // carry the empty name itself; the placeholder appears only in the line.
  handover.fill(statement, RunMode::Window, 0, 0);
  EXPECT_EQ(console::handed_over_fault(words_of(handover)), (Fault{"", 0, RunMode::Window, 0, 0}));
  EXPECT_STREQ(handover.line(),
               "kuimaru: 続行不可能なエラーが発生しました (モジュール名不明) [0行]\n");
}

TEST(FaultHandover, IsNoOtherCommandLine) {
  console::RunningStatement statement;
  statement.begin("menu_board");
  console::FaultHandover handover;
  handover.fill(statement, RunMode::Window, 16, 11);
  // Each change spoils one word of a complete handover. 4294967296 is one more than 32 bits hold,
  // and "11 " shows that a number must take up its whole word.
  const std::vector<std::string> words = words_of(handover);
  // clang-format off
  const struct { std::size_t word; const char* instead; } changes[] = {
      {0, "--headless"},
      {2, "x"},   {2, "-1"},  {2, "4294967296"}, {2, ""},
      {3, "full"},
      {4, "0x10"}, {4, "g"},
      {5, "11 "},
  };
  // clang-format on
  for (const auto& change : changes) {
    SCOPED_TRACE(std::to_string(change.word) + ": \"" + change.instead + "\"");
    // A fresh copy each time, so that a refusal comes from this change alone.
    auto changed = words;
    changed[change.word] = change.instead;
    EXPECT_EQ(console::handed_over_fault(changed), std::nullopt);
  }
  EXPECT_EQ(console::handed_over_fault({}), std::nullopt);
  // The count must match exactly: one word fewer is refused, and so is one more.
  EXPECT_EQ(console::handed_over_fault({words.begin(), words.end() - 1}), std::nullopt);
  auto longer = words;
  longer.emplace_back("--headless");
  EXPECT_EQ(console::handed_over_fault(longer), std::nullopt);
}

}  // namespace
}  // namespace kuimaru
