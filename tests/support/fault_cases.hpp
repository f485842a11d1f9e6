#pragma once

// The faults that the tests provoke in the test build (support/fault_program.cpp), what
// drives a run to each, and what its box and its record must say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "category/category_transition.hpp"
#include "category/entry_actions.hpp"
#include "console/fault.hpp"
#include "console/operation.hpp"

namespace kuimaru::testing {

// The number, from 1, of the first pause among `operations`.
inline std::size_t first_pause_of(const console::Operations& operations) {
  return static_cast<std::size_t>(
             std::find_if(
                 operations.begin(), operations.end(),
                 [](const auto& step) { return std::holds_alternative<console::Pause>(step); }) -
             operations.begin()) +
         1;
}

struct FaultCase {
  const char* name;      // the test build's KUIMARU_TEST_FAULT
  std::string script;    // drives the run to the fault
  console::Fault fault;  // what the box and the record say; the address is not compared
};

// An access violation at the first pause of the intersection category's transition.
inline FaultCase transition_fault(const char* name = "transition") {
  return {name,
          "until MainMenuWaiting\nafter \"wait 10\"\npress F2\nuntil CategoryWaiting 2\n",
          {"category_transition",
           static_cast<std::uint32_t>(first_pause_of(category::category_transition(2)))}};
}

// An exception that nothing catches, at the first pause of the radial traverse's row flash.
inline FaultCase escaped_exception() {
  return {"exception",
          "until MainMenuWaiting\nafter \"wait 10\"\npress F1\nuntil CategoryWaiting 1\n"
          "after \"color 0 - 4\"\npress F4\nuntil Halted\n",
          {"row_flash", static_cast<std::uint32_t>(first_pause_of(category::row_flash(1, 4)))}};
}

// An access violation at the start, before any part runs.
inline FaultCase start_up_fault() {
  return {"start-up", "", {"", 0}};
}

// The record's KEY=value lines.
inline std::map<std::string, std::string> record_values(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Whether `text` is an address as the record writes it: "0x" and 16 hexadecimal digits.
inline bool is_record_address(const std::string& text) {
  return text.size() == 18 && text.starts_with("0x") &&
         text.find_first_not_of("0123456789abcdef", 2) == std::string::npos;
}

// Checks the record's lines against the case's fault, in a run of `mode` ("Linux window") that
// records `code`, by kuimaru `version`.
inline void expect_fault_record(const std::string& text, const FaultCase& fault,
                                const std::string& mode, std::uint32_t code,
                                const std::string& version) {
  const auto record = record_values(text);
  ASSERT_EQ(record.size(), 6U) << text;
  EXPECT_EQ(record.at("XMODL"),
            fault.fault.module.empty() ? console::unknown_module : fault.fault.module);
  EXPECT_EQ(record.at("XLINE"), std::to_string(fault.fault.statement));
  EXPECT_EQ(record.at("XMODE"), mode);
  EXPECT_EQ(record.at("XRTL"), version);
  EXPECT_TRUE(is_record_address(record.at("XADDR"))) << record.at("XADDR");
  EXPECT_EQ(record.at("XCODE"), std::to_string(code));
}

}  // namespace kuimaru::testing
