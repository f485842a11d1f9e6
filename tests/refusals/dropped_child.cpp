// Compiles as it stands. With KUIMARU_DROP_THE_CHILD the parent calls its child sequence
// without handing over to it, which runs none of the child's values: the build must refuse it.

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
  co_yield 2;
}

}  // namespace

int main() {
  int sum = 0;
  auto values = parent();
  for (const int* value = values.next(); value; value = values.next()) sum += *value;
  return sum == 3 ? 0 : 1;
}
