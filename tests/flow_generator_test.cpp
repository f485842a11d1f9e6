// The sequences the flow's activities are made of: when a sequence and the children it hands
// over to run, what a dropped sequence leaves of them, a child that yields nothing, and where
// a child's exception goes.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "flow/generator.hpp"

namespace kuimaru {
namespace {

using flow::Generator;
using Log = std::vector<std::string>;

// Notes in the log when a sequence's body begins and when its frame ends, run to its end,
// left by an exception or dropped.
class Frame {
 public:
  Frame(Log& log, std::string name) : log_(log), name_(std::move(name)) {
    log_.push_back(name_ + " begins");
  }
  ~Frame() { log_.push_back(name_ + " ends"); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  Log& log_;
  std::string name_;
};

Generator<int> nothing(Log& log, std::string name) {
  const Frame frame(log, std::move(name));
  co_return;
}

Generator<int> grandchild(Log& log) {
  const Frame frame(log, "grandchild");
  co_yield 3;
  co_yield 4;
}

Generator<int> failing(Log& log) {
  const Frame frame(log, "grandchild");
  co_yield 3;
  throw std::runtime_error("the grandchild fails");
}

Generator<int> child(Log& log, Generator<int> grandchild) {
  const Frame frame(log, "child");
  co_yield 2;
  co_yield std::move(grandchild);
  co_yield 5;
}

// 1, then the child's 2, the grandchild's values and the child's 5, then 6.
Generator<int> two_deep(Log& log, Generator<int> (*grandchild)(Log&)) {
  const Frame frame(log, "root");
  co_yield 1;
  co_yield child(log, grandchild(log));
  co_yield 6;
}

Generator<int> all_in_place(Log& log) {
  return two_deep(log, grandchild);
}

// The values after the exception never come: it goes on from each hand-over.
Generator<int> failing_in_the_grandchild(Log& log) {
  return two_deep(log, failing);
}

Generator<int> only_nothing(Log& log) {
  const Frame frame(log, "child");
  co_yield nothing(log, "grandchild");
}

// Children that yield nothing, before, between and after the values, and one that hands over
// only to such a child; an empty generator object hands over nothing at all.
Generator<int> empty_children(Log& log) {
  const Frame frame(log, "root");
  co_yield nothing(log, "first");
  co_yield 1;
  co_yield only_nothing(log);
  co_yield Generator<int>{};
  co_yield 2;
  co_yield nothing(log, "last");
}

// The exception reaches the parent where it handed over, and the parent goes on.
Generator<int> catching_parent(Log& log) {
  const Frame frame(log, "root");
  co_yield 1;
  try {
    co_yield failing(log);
  } catch (const std::runtime_error& error) {
    log.push_back(std::string("root caught: ") + error.what());
  }
  co_yield 7;
}

Generator<int> failing_at_once(Log& log) {
  const Frame frame(log, "root");
  throw std::runtime_error("the root fails");
  co_return;
}

struct Taken {
  std::vector<int> values;
  std::string error;  // what came out of next(), if anything did
};

constexpr int all = -1;

// Takes at most `most` values (all: to the end) and drops the sequence.
Taken take(Generator<int> sequence, int most) {
  Taken taken;
  try {
    for (int i = 0; i != most; ++i) {
      const int* value = sequence.next();
      if (!value) break;
      taken.values.push_back(*value);
    }
  } catch (const std::runtime_error& error) {
    taken.error = error.what();
    // The sequence has ended with its exception.
    EXPECT_FALSE(sequence);
    EXPECT_EQ(sequence.next(), nullptr);
  }
  return taken;
}

TEST(Generator, RunsLazilyEndsEveryFrameAndPassesOnExceptions) {
  struct Case {
    const char* what;
    Generator<int> (*sequence)(Log&);
    int most;
    std::vector<int> values;
    Log log;  // once the sequence is dropped
    std::string error;
  };
  const Log whole_two_deep{"root begins",     "child begins", "grandchild begins",
                           "grandchild ends", "child ends",   "root ends"};
  const Case cases[] = {
      {"made and dropped: nothing runs", all_in_place, 0, {}, {}, ""},
      {"the first value: the child has not begun",
       all_in_place,
       1,
       {1},
       {"root begins", "root ends"},
       ""},
      {"the child begins at its hand-over",
       all_in_place,
       2,
       {1, 2},
       {"root begins", "child begins", "child ends", "root ends"},
       ""},
      {"dropped in the grandchild: every frame ends",
       all_in_place,
       3,
       {1, 2, 3},
       whole_two_deep,
       ""},
      {"to its end", all_in_place, all, {1, 2, 3, 4, 5, 6}, whole_two_deep, ""},
      {"children that yield nothing",
       empty_children,
       all,
       {1, 2},
       {"root begins", "first begins", "first ends", "child begins", "grandchild begins",
        "grandchild ends", "child ends", "last begins", "last ends", "root ends"},
       ""},
      {"a sequence that yields nothing",
       [](Log& log) { return nothing(log, "root"); },
       all,
       {},
       {"root begins", "root ends"},
       ""},
      {"a grandchild's exception reaches the caller through every frame",
       failing_in_the_grandchild,
       all,
       {1, 2, 3},
       whole_two_deep,
       "the grandchild fails"},
      {"a child's exception reaches its parent, which goes on",
       catching_parent,
       all,
       {1, 3, 7},
       {"root begins", "grandchild begins", "grandchild ends", "root caught: the grandchild fails",
        "root ends"},
       ""},
      {"an exception before the first value",
       failing_at_once,
       all,
       {},
       {"root begins", "root ends"},
       "the root fails"},
  };
  for (const Case& c : cases) {
    Log log;
    const Taken taken = take(c.sequence(log), c.most);
    EXPECT_EQ(taken.values, c.values) << c.what;
    EXPECT_EQ(taken.error, c.error) << c.what;
    EXPECT_EQ(log, c.log) << c.what;
  }
}

Generator<int> empty() {
  co_return;
}

// One next() that passes a million hand-overs: each child returns to the trampoline in next(),
// never into its parent's frame, so no run of hand-overs grows the stack.
Generator<int> many_empty_children(int children) {
  for (int i = 0; i < children; ++i) co_yield empty();
  co_yield children;
}

TEST(Generator, ALongRunOfHandOversNeedsNoStack) {
  auto sequence = many_empty_children(1'000'000);
  const int* value = sequence.next();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 1'000'000);
  EXPECT_EQ(sequence.next(), nullptr);
}

}  // namespace
}  // namespace kuimaru
