#pragma once

// The opening: start-up settings, the welcome captions, the mascot's entrance, the title
// banner and the entrance badge.

#include "console/operation.hpp"

namespace kuimaru::opening {

console::Operations opening_screens();

}  // namespace kuimaru::opening
