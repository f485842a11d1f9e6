#pragma once

// A headless run of the program flow with its trace kept in memory, driven by script text.

#include <sstream>
#include <string>
#include <vector>

#include "category/category_transition.hpp"
#include "console/console.hpp"
#include "flow/cli/script.hpp"
#include "flow/program_flow.hpp"

namespace kuimaru::testing {

// Script lines that press category k's key at the main menu and go on until its menu waits.
inline std::string into_category(int k) {
  const std::string number = std::to_string(k);
  return "press F" + number + "\nuntil CategoryWaiting " + number + "\n";
}

// The same, and on through the steps of its prompt, which then stands printed.
inline std::string into_category_prompted(int k) {
  return into_category(k) + "steps " + std::to_string(category::category_prompt(k).size()) + "\n";
}

class FlowRun {
 public:
  explicit FlowRun(console::ConsoleOptions options = {})
      : console_(console::make_headless_backend(), std::move(options)),
        trace_(trace_text_, "trace", false, console_),
        flow_(console_, trace_, errors_) {}

  // Carries out script commands, one a line.
  flow::ScriptEnd run(const std::string& script) {
    std::istringstream in(script);
    return flow::run_script(flow::parse_script(in), flow_, console_);
  }

  std::vector<std::string> lines() const {
    trace_.flush();
    std::vector<std::string> result;
    std::istringstream in(trace_text_.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  // The trace lines written since `mark` lines.
  std::vector<std::string> lines_from(std::size_t mark) const {
    auto all = lines();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }

  console::Console& console() { return console_; }
  flow::ProgramFlow& flow() { return flow_; }
  std::string errors() const { return errors_.str(); }

 private:
  console::Console console_;
  std::ostringstream trace_text_;
  mutable flow::Trace trace_;  // handed on whenever its lines are read
  std::ostringstream errors_;
  flow::ProgramFlow flow_;
};

}  // namespace kuimaru::testing
