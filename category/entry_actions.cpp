#include "category/entry_actions.hpp"
namespace kuimaru::category {
console::Operations row_flash(int, int) { return {}; }
console::Operations closing_screen() { return {console::Halt{}}; }
console::Operations start_failure_notice() { return {}; }
}  // namespace kuimaru::category
