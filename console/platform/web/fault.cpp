#include <stdexcept>

#include "console/fault_platform.hpp"

// A page has no fault handler of its own: the browser reports a fault of the page's program in
// its console and stops it, and the command-line build under node takes node's report.

namespace kuimaru::console {

void install_fault_handler() {}

void set_fault_mode(RunMode) {}

void report_faults_no_further() {}

const char* edition() {
  return "Web";
}

std::string write_fault_record(const std::vector<RecordValue>&) {
  throw std::runtime_error("cannot write the fault's record: the web edition keeps none");
}

bool show_fault_box(const std::string&, const std::string&) {
  return false;
}

}  // namespace kuimaru::console
