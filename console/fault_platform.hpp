#pragma once

// What the fault handler needs of each platform; one file per platform provides the handler and
// the record, and the window's platform the box.

#include <string>
#include <vector>

#include "console/fault.hpp"

namespace kuimaru::console {

// Installs the handler of the hardware faults and of std::terminate, once, as the program's
// first step: from then on a fault hands the running statement over to a fresh start of this
// program (console/fault.hpp) and the program ends with that start's exit code.
void install_fault_handler();
// The mode a fault hands over; a window run until said otherwise.
void set_fault_mode(RunMode mode);
// This process reports a fault: a fault from now on shows no second box. On the thread that
// reports it ends the program at once with exit_after_fault; any other thread waits for the
// report's end.
void report_faults_no_further();

// The edition that XMODE names: "Linux", "Windows".
const char* edition();
// Writes the record where this platform keeps it, replacing the one before, and returns where
// that is; throws std::runtime_error naming the cause.
std::string write_fault_record(const std::vector<RecordValue>& record);

// The error box with `text`, captioned `caption`, system-modal, with the error icon and one OK
// button; returns once it is closed, or false at once when none can be shown. Provided with the
// window (kuimaru_window_opener).
bool show_fault_box(const std::string& caption, const std::string& text);

}  // namespace kuimaru::console
