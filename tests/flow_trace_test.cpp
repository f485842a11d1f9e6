// The trace writer: lines as they are performed, and a trace that cannot be written whole is
// an error naming its destination and the cause.

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "console/console.hpp"
#include "flow/trace.hpp"

namespace kuimaru {
namespace {

// A destination that takes `room` characters and then fails as a full disk does.
class FullAfter final : public std::streambuf {
 public:
  explicit FullAfter(std::size_t room) : room_(room) {}
  std::string taken;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char letter = traits_type::to_char_type(c);
    return xsputn(&letter, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const auto fits = std::min<std::size_t>(static_cast<std::size_t>(count), room_ - taken.size());
    taken.append(text, fits);
    if (fits < static_cast<std::size_t>(count)) errno = ENOSPC;
    return static_cast<std::streamsize>(fits);
  }

 private:
  std::size_t room_;
};

TEST(TraceWriter, WritesEachLineWithOrWithoutTheClock) {
  console::Console console;
  console.perform(console::Pause{7});
  for (const bool with_time : {false, true}) {
    std::ostringstream out;
    flow::Trace trace(out, "trace.txt", with_time, console);
    trace.line("state Opening");
    trace.line("key on F1 Traverse");
    trace.flush();
    EXPECT_EQ(out.str(), with_time ? "[70] state Opening\n[70] key on F1 Traverse\n"
                                   : "state Opening\nkey on F1 Traverse\n");
  }
}

TEST(TraceWriter, ATraceThatCannotBeWrittenWholeIsAnError) {
  console::Console console;
  FullAfter destination(20);
  std::ostream out(&destination);
  flow::Trace trace(out, "t.txt", false, console);
  trace.line("state Opening");  // 14 of the 20
  trace.flush();
  trace.line("state MainMenuWaiting");  // gathered, not yet written
  try {
    trace.flush();
    ADD_FAILURE() << "no error";
  } catch (const flow::TraceError& error) {
    EXPECT_STREQ(error.what(), "cannot write the trace t.txt: No space left on device");
  }
  EXPECT_THROW(trace.flush(), flow::TraceError);
  // Nothing more reaches it once a line has failed.
  EXPECT_THROW(trace.line("state Halted"), flow::TraceError);
  EXPECT_EQ(destination.taken, "state Opening\nstate ");
}

TEST(TraceWriter, WithoutADestinationNothingIsWrittenAndNothingFails) {
  flow::Trace trace;
  EXPECT_FALSE(trace.enabled());
  trace.line("state Opening");
  trace.flush();
}

}  // namespace
}  // namespace kuimaru
