#pragma once

// The fault handler of the start-up layer: a hardware fault in the program (an access violation,
// an illegal instruction, a division fault, a stack overflow) or a C++ exception that escapes
// every handler shows the error box "続行不可能なエラーが発生しました <module> [<n>行]" and leaves
// a record of six values, XMODL, XLINE, XMODE, XRTL, XADDR and XCODE.
//
// The handler itself does only what is safe after a fault: it reads the running statement,
// writes the words of a command line into storage of its own and starts the program afresh with
// them. That fresh process, in a sound state, writes the record and shows the box. What stands
// here is the part every platform shares; each platform installs the handler and writes the
// record in its own way (console/fault_platform.hpp).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuimaru::console {

// The exit code of a run that ended with a fault.
inline constexpr int exit_after_fault = 3;

// The box's caption, the window's title.
inline constexpr const char* fault_box_caption = "杭丸体験版";
// The module named when no part's steps were running: at the start and at the end.
inline constexpr const char* unknown_module = "(モジュール名不明)";
// The module of the flow's own steps: its key changes, the return's erase box, the start of
// another program, and its wait for a key (statement 0).
inline constexpr const char* flow_module = "ProgramFlow";

// The module whose steps run and the number of its step being run, counted from 1 within the
// module's run. The flow writes it before every step; the fault handler reads it, having
// interrupted any instruction of the same thread, so both are lock-free atomics used with
// relaxed order (plain moves), and a module is a string literal that outlives the run.
class RunningStatement {
 public:
  // A run of `module` begins; its first step is statement 1.
  void begin(const char* module) {
    module_.store(module, std::memory_order_relaxed);
    number_.store(0, std::memory_order_relaxed);
  }
  // The module's next step is about to be performed.
  void next() {
    number_.store(number_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  // No part runs any more.
  void end() { begin(nullptr); }

  const char* module() const { return module_.load(std::memory_order_relaxed); }  // or null
  std::uint32_t number() const { return number_.load(std::memory_order_relaxed); }

 private:
  std::atomic<const char*> module_{nullptr};
  std::atomic<std::uint32_t> number_{0};
  static_assert(std::atomic<const char*>::is_always_lock_free &&
                    std::atomic<std::uint32_t>::is_always_lock_free,
                "the fault handler reads them");
};

// The program's one running statement, which the fault handler reports.
RunningStatement& running_statement();

// Whether the run has a window: the box is shown only there; headless the line on standard
// error is all.
enum class RunMode { Window, Headless };

// A fault as handed over to the process that reports it.
struct Fault {
  std::string module;  // empty: no part was running
  std::uint32_t statement = 0;
  RunMode mode = RunMode::Window;
  std::uint64_t address = 0;  // where the system says the fault happened
  std::uint32_t code = 0;     // the system's code of the fault
  friend bool operator==(const Fault&, const Fault&) = default;
};

// "続行不可能なエラーが発生しました category_transition [5行]", the text of the box and of the line
// on standard error.
std::string fault_box_text(const Fault& fault);

// One of the six values of the record, in the order XMODL, XLINE, XMODE, XRTL, XADDR, XCODE: the
// module, the statement, the edition and mode ("Linux window"), kuimaru's version, the address
// in hexadecimal ("0x00007f3a12c04e10") and the code. XLINE and XCODE are numbers.
struct RecordValue {
  const char* name;
  std::string text;                     // the value as text
  std::optional<std::uint32_t> number;  // XLINE and XCODE
};
std::vector<RecordValue> fault_record(const Fault& fault, std::string_view edition,
                                      std::string_view version);

// The record as a file: one KEY=value line each.
std::string fault_record_text(const std::vector<RecordValue>& record);

// The words after the program's name on the command line of the fresh process that reports a
// fault. The fault handler fills them in storage of their own, with no allocation and no call
// that is unsafe in a signal handler; a later fill replaces the words.
class FaultHandover {
 public:
  static constexpr std::size_t word_count = 6;
  static constexpr std::size_t number_size = 24;  // room for any 64-bit number and its NUL

  void fill(const RunningStatement& statement, RunMode mode, std::uint64_t address,
            std::uint32_t code);
  // The marker, the module ("" when none), the statement, the mode, the address, the code.
  const std::array<const char*, word_count>& words() const { return words_; }
  // The line on standard error, "kuimaru: " and the box's text, for a fault that no fresh
  // process can report; empty before the first fill.
  const char* line() const { return line_; }

 private:
  char line_[256]{};
  char statement_[number_size]{};
  char address_[number_size]{};
  char code_[number_size]{};
  std::array<const char*, word_count> words_{};
};

// The fault that a fault handler handed to this run through `arguments`, the words after the
// program's name; nothing for any other command line.
std::optional<Fault> handed_over_fault(const std::vector<std::string>& arguments);

}  // namespace kuimaru::console
