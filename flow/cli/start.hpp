#pragma once

// The start-up layer: the fault handler before anything else, then the command line, the
// console with its window or none, and the flow; a run started by the fault handler reports the
// fault instead.

#include <functional>
#include <memory>

#include "console/backend.hpp"
#include "console/fault.hpp"

namespace kuimaru::flow {

// What a test build puts around the real start: its own backend around the one opened, which
// may fault where the test wants a fault. The program itself passes none.
struct StartHooks {
  std::function<std::unique_ptr<console::Backend>(std::unique_ptr<console::Backend>)>
      around_backend;
};

// The program's run from its command line; its exit code.
int start(int argc, char** argv, const StartHooks& hooks = {});

// The run that a fault handler started: the line on standard error, the record, and in a window
// run the box, once; exit_after_fault.
int report_fault(const console::Fault& fault);

}  // namespace kuimaru::flow
