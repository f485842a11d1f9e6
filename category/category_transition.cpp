#include "category/category_transition.hpp"
namespace kuimaru::category {
console::Operations category_transition(int) { return {}; }
console::Operations category_prompt(int) { return {}; }
}  // namespace kuimaru::category
