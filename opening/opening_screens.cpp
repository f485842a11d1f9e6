#include "opening/opening_screens.hpp"
namespace kuimaru::opening {
console::Operations opening_screens() { return {}; }
}  // namespace kuimaru::opening
