#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "console/fault_platform.hpp"
#include "flow/cli/start.hpp"

namespace kuimaru::flow {

// The line first, so that it stands even if what follows fails; the box last, as the record is
// written already when the user reads it.
int report_fault(const console::Fault& fault) {
  console::report_faults_no_further();
  const std::string text = console::fault_box_text(fault);
  std::cerr << "kuimaru: " << text << std::endl;
  try {
    console::write_fault_record(console::fault_record(fault, console::edition(), KUIMARU_VERSION));
  } catch (const std::runtime_error& error) {
    std::cerr << "kuimaru: " << error.what() << std::endl;
  }
  if (fault.mode == console::RunMode::Window)
    console::show_fault_box(console::fault_box_caption, text);
  return console::exit_after_fault;
}

}  // namespace kuimaru::flow
