/*
 * Starts a program with its output on a pipe and waits for what it prints or shows. Every wait
 * runs through pump, which handles X events and trace input in one loop, so neither is held up
 * while the other is awaited. read_trace turns the bytes into stamped lines, and await moves a
 * cursor over them that never goes back. Callers must therefore await lines in the order the
 * program prints them.
 */
#include "bench/figures/probe/watched.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bench/figures/probe/report.hpp"
#include "category/category_transition.hpp"

namespace kuimaru::figures {

bool is_step(const std::string& line) {
  return !line.starts_with("state ") && !line.starts_with("press ") &&
         !line.starts_with("run failed");
}

namespace {

std::vector<std::string> with_trace(const std::filesystem::path& kuimaru,
                                    std::vector<std::string> options) {
  std::vector<std::string> all{kuimaru.string(), "--trace", "-"};
  all.insert(all.end(), options.begin(), options.end());
  return all;
}

}  // namespace

// The pipe is declared before the program, so it exists when the program is launched with its
// writing end. This process then closes its own copy of that end; otherwise reading would never
// report the end of the trace.
Watched::Watched(XServer& x, const std::vector<std::string>& command)
    : x_(x),
      name_(std::filesystem::path(command.front()).filename().string()),
      program_(command, trace_.input()) {
  trace_.close_input();
}

Watched::Watched(XServer& x, const std::filesystem::path& kuimaru, std::vector<std::string> options)
    : Watched(x, with_trace(kuimaru, std::move(options))) {}

// The condition is tested before the deadline, so one that holds at the last moment still counts.
// Without a condition, pump uses up the whole time and returns false.
bool Watched::pump(Clock::time_point until, const std::function<bool()>& done) {
  for (;;) {
    x_.handle_events();
    if (done && done()) return true;
    const auto now = Clock::now();
    if (now >= until) return false;
    // Once the trace has ended no awaited line can come, so a wait with a condition fails at once
    // instead of running out its time.
    if (trace_ended_ && done) throw Failure(name_ + " ended " + where());
    // poll skips a negative descriptor. An ended pipe left in the set would be ready at every call
    // and make the loop spin.
    pollfd fds[2] = {{trace_ended_ ? -1 : trace_.output(), POLLIN, 0},
                     {x_.connection(), POLLIN, 0}};
    // ppoll takes seconds and nanoseconds apart: 1.5 s left becomes 1 and 500,000,000. A signal
    // only leads to another turn of the loop.
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
    const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                           static_cast<long>(left.count() % 1'000'000'000)};
    if (::ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR)
      throw Failure(std::string("poll: ") + std::strerror(errno));
    // X events first: what came at the same time as a trace line is stamped no later.
    x_.handle_events();
    if (fds[0].revents) read_trace();
  }
}

TraceLine Watched::await(const std::string& what,
                         const std::function<bool(const std::string&)>& wanted) {
  std::optional<TraceLine> found;
  // The cursor moves past the matching line too, so the next await begins after it. Lines already
  // read but not yet looked at are tried before any waiting.
  const bool got = pump(Clock::now() + patience, [&] {
    while (!found && awaited_ < lines_.size()) {
      if (wanted(lines_[awaited_].text)) found = lines_[awaited_];
      ++awaited_;
    }
    return found.has_value();
  });
  if (!got) throw Failure(name_ + " did not reach " + what + " in time " + where());
  return *found;
}

TraceLine Watched::await_line(const std::string& text) {
  return await("\"" + text + "\"", [&](const std::string& line) { return line == text; });
}

void Watched::await_main_menu_wait() {
  await_line("state MainMenuWaiting");
  await("the twinkle's pause", [](const std::string& line) { return line.starts_with("wait"); });
}

// Any line counts towards the prompt, whatever its text: a prompt of 12 entries is over after 12
// more lines.
void Watched::await_category_wait(int k) {
  await_line("state CategoryWaiting " + std::to_string(k));
  const std::size_t prompt_steps = category::category_prompt(k).size();
  for (std::size_t i = 0; i < prompt_steps; ++i)
    await("the category's prompt", [](const std::string&) { return true; });
}

std::pair<Window, Clock::time_point> Watched::window() {
  std::optional<std::pair<Window, Clock::time_point>> found;
  const bool mapped = pump(Clock::now() + patience, [&] {
    return (found = x_.mapped_window_of(program_.pid())).has_value();
  });
  if (!mapped) throw Failure(name_ + "'s window was not mapped in time " + where());
  return *found;
}

Ended Watched::end() {
  const Ended ended = stop();
  expect_clean_end(ended.status, name_ + ", ended by SIGTERM,");
  return ended;
}

Ended Watched::stop() {
  return program_.end(SIGTERM);
}

// Makes a single read, so all lines completed by it share one time. An unfinished line stays in
// partial_ until its newline arrives.
void Watched::read_trace() {
  char buffer[65536];
  const ssize_t got = ::read(trace_.output(), buffer, sizeof buffer);
  const auto at = Clock::now();
  if (got < 0) {
    if (errno == EINTR) return;
    throw Failure(std::string("reading the trace: ") + std::strerror(errno));
  }
  if (got == 0) {
    trace_ended_ = true;
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(got));
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    TraceLine line{partial_.substr(0, end), std::nullopt, at};
    // "[120] wait" has its "] " at 4: the three characters from 1 give 120, and erasing the first
    // 6 leaves "wait".
    if (line.text.starts_with('[')) {
      const auto close = line.text.find("] ");
      line.program_ms = std::stol(line.text.substr(1, close - 1));
      line.text.erase(0, close + 2);
    }
    lines_.push_back(std::move(line));
    partial_.erase(0, end + 1);
  }
}

std::string Watched::where() const {
  return lines_.empty() ? "(no trace yet)" : "(its last trace line: " + lines_.back().text + ")";
}

}  // namespace kuimaru::figures
