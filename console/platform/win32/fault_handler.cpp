// The fault handler on Windows: the process's unhandled-exception filter and std::terminate.
// The filter runs on the faulting thread, with the stack it has left; it makes no allocation
// and starts this program afresh to report the fault, waiting for that process to end.

#include <windows.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <iterator>

#include "console/fault_platform.hpp"

namespace kuimaru::console {
namespace {

// The exceptions the C++ runtime raises for a throw: code 0x2?474343, "GCC" in its low bytes.
constexpr DWORD cpp_exception_mask = 0xF0FFFFFF;
constexpr DWORD cpp_exception = 0x20474343;
// The code an escaped exception is recorded with: that of a C++ throw.
constexpr std::uint32_t escaped_exception_code = cpp_exception;
// Room on the stack for the filter after a stack overflow.
constexpr ULONG stack_for_the_filter = 64 * 1024;

// What the filter touches lives here, beyond the reach of a fault's damage to the heap.
std::atomic<RunMode> fault_mode = RunMode::Window;
std::atomic<DWORD> fault_thread = 0;  // the thread that hands a fault over or reports one
std::atomic<bool> reporting = false;
FaultHandover handover;
constexpr std::size_t long_path = 32768;
wchar_t own_program[long_path];
wchar_t command_line[long_path];

void write_text(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

[[noreturn]] void end_program(UINT code) {
  TerminateProcess(GetCurrentProcess(), code);
  for (;;) Sleep(INFINITE);
}

// Where no fresh process can report the fault: its line on standard error.
[[noreturn]] void say_and_end() {
  write_text(handover.line());
  end_program(exit_after_fault);
}

// Appends `text`, quoted, to the command line, after a blank if it is not its first word;
// false when it has no room.
bool append_quoted(std::size_t& end, const wchar_t* text) {
  const std::size_t length = wcslen(text);
  if (end + length + 4 > long_path) return false;
  if (end > 0) command_line[end++] = L' ';
  command_line[end++] = L'"';
  wmemcpy(command_line + end, text, length);
  end += length;
  command_line[end++] = L'"';
  command_line[end] = L'\0';
  return true;
}

// The program's own name, then the handover's words, each quoted (none holds a quote).
bool make_command_line() {
  std::size_t end = 0;
  command_line[0] = L'\0';
  if (!append_quoted(end, own_program)) return false;
  for (const char* word : handover.words()) {
    wchar_t wide[256];
    if (MultiByteToWideChar(CP_UTF8, 0, word, -1, wide, static_cast<int>(std::size(wide))) == 0 ||
        !append_quoted(end, wide))
      return false;
  }
  return true;
}

[[noreturn]] void hand_over(std::uint64_t address, std::uint32_t code) {
  const DWORD self = GetCurrentThreadId();
  DWORD first = 0;
  if (!fault_thread.compare_exchange_strong(first, self)) {
    // A fault while one is handed over or reported: the thread that does so ends the program
    // (a fault of its own stops it), any other waits until it has.
    if (first == self) {
      if (reporting) end_program(exit_after_fault);
      say_and_end();
    }
    for (;;) Sleep(INFINITE);
  }
  handover.fill(running_statement(), fault_mode, address, code);
  if (!make_command_line()) say_and_end();
  // The report goes to the same standard streams.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION report{};
  if (!CreateProcessW(own_program, command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &report))
    say_and_end();
  WaitForSingleObject(report.hProcess, INFINITE);
  DWORD reported = exit_after_fault;
  GetExitCodeProcess(report.hProcess, &reported);
  end_program(reported);
}

LONG WINAPI on_fault(EXCEPTION_POINTERS* fault) {
  const EXCEPTION_RECORD& record = *fault->ExceptionRecord;
  // A throw that no handler catches goes back to the C++ runtime, which calls std::terminate.
  if ((record.ExceptionCode & cpp_exception_mask) == cpp_exception &&
      (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0)
    return EXCEPTION_CONTINUE_EXECUTION;
  hand_over(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress), record.ExceptionCode);
}

}  // namespace

void install_fault_handler() {
  const DWORD length = GetModuleFileNameW(nullptr, own_program, long_path);
  own_program[length < long_path ? length : 0] = L'\0';
  ULONG guarantee = stack_for_the_filter;
  SetThreadStackGuarantee(&guarantee);
  SetUnhandledExceptionFilter(on_fault);
  std::set_terminate([] { hand_over(0, escaped_exception_code); });
}

void set_fault_mode(RunMode mode) {
  fault_mode = mode;
}

void report_faults_no_further() {
  reporting = true;
  DWORD first = 0;
  fault_thread.compare_exchange_strong(first, GetCurrentThreadId());
}

const char* edition() {
  return "Windows";
}

}  // namespace kuimaru::console
