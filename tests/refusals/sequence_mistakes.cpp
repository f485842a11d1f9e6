// Compiles as it stands. Each macro makes one mistake in a sequence, which the build must
// refuse: with KUIMARU_DROP_THE_CHILD the parent calls its child sequence without handing over
// to it, which runs none of the child's values; with KUIMARU_AWAIT_IN_THE_SEQUENCE the parent
// awaits something between its values, which would suspend it without a value and end it early.

#include <coroutine>

#include "flow/generator.hpp"

namespace {

kuimaru::flow::Generator<int> child() {
  co_yield 1;
}

kuimaru::flow::Generator<int> parent() {
#ifdef KUIMARU_DROP_THE_CHILD
  child();
#else
  co_yield child();
#endif
#ifdef KUIMARU_AWAIT_IN_THE_SEQUENCE
  co_await std::suspend_always{};
#endif
  co_yield 2;
}

}  // namespace

int main() {
  int sum = 0;
  auto values = parent();
  for (const int* value = values.next(); value; value = values.next()) sum += *value;
  return sum == 3 ? 0 : 1;
}
