// The fault handler on POSIX systems: SIGSEGV, SIGBUS, SIGILL and SIGFPE, and std::terminate.
// The handler runs on a stack of its own, so that a stack overflow is caught too, and makes only
// async-signal-safe calls: it fills the handover and starts this program afresh in place of the
// faulting one, which reports the fault.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <exception>

#include "console/fault_platform.hpp"

extern char** environ;

namespace kuimaru::console {
namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// The code an escaped exception is recorded with: std::terminate aborts.
constexpr std::uint32_t escaped_exception_code = SIGABRT;

// What the handler touches lives here, beyond the reach of a fault's damage to the heap.
std::atomic<RunMode> fault_mode = RunMode::Window;
// The thread that hands a fault over or reports one; 0 before any fault.
std::atomic<pid_t> fault_thread = 0;
std::atomic<bool> reporting = false;
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<RunMode>::is_always_lock_free);
FaultHandover handover;
char own_program[PATH_MAX];
constexpr std::size_t handler_stack_size = 64 * 1024;
alignas(16) unsigned char handler_stack[handler_stack_size];

pid_t this_thread() {
  return static_cast<pid_t>(::syscall(SYS_gettid));
}

void write_text(const char* text) {
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Where no fresh process can report the fault: its line on standard error.
[[noreturn]] void say_and_end() {
  write_text(handover.line());
  ::_exit(exit_after_fault);
}

[[noreturn]] void hand_over(std::uint64_t address, std::uint32_t code) {
  const pid_t self = this_thread();
  pid_t first = 0;
  if (!fault_thread.compare_exchange_strong(first, self)) {
    // A fault while one is handed over or reported: the thread that does so ends the program
    // (a fault of its own stops it), any other waits until it has.
    if (first == self) {
      if (reporting) ::_exit(exit_after_fault);
      say_and_end();
    }
    for (;;) ::pause();
  }
  handover.fill(running_statement(), fault_mode, address, code);
  const auto& words = handover.words();
  char* arguments[FaultHandover::word_count + 2] = {const_cast<char*>("kuimaru")};
  for (std::size_t i = 0; i < words.size(); ++i) arguments[i + 1] = const_cast<char*>(words[i]);
  // The fresh process starts with no signal blocked and none of this one's files but the
  // standard streams: not the window's connection, nor the trace.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  ::close_range(STDERR_FILENO + 1, ~0U, 0);
  ::execve("/proc/self/exe", arguments, environ);
  if (own_program[0] != '\0') ::execve(own_program, arguments, environ);
  say_and_end();
}

extern "C" void on_fault(int signal, siginfo_t* info, void*) {
  hand_over(reinterpret_cast<std::uintptr_t>(info->si_addr), static_cast<std::uint32_t>(signal));
}

}  // namespace

void install_fault_handler() {
  const auto length = ::readlink("/proc/self/exe", own_program, sizeof own_program - 1);
  own_program[length > 0 ? length : 0] = '\0';
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = handler_stack_size;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  // SA_NODEFER: a fault in the handler itself comes back to it, which then ends the program.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal : fault_signals) ::sigaction(signal, &action, nullptr);
  std::set_terminate([] { hand_over(0, escaped_exception_code); });
}

void set_fault_mode(RunMode mode) {
  fault_mode = mode;
}

void report_faults_no_further() {
  reporting = true;
  pid_t first = 0;
  fault_thread.compare_exchange_strong(first, this_thread());
}

const char* edition() {
  return "Linux";
}

}  // namespace kuimaru::console
