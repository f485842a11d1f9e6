#pragma once

// The mascot 杭丸, drawn from point lists, lines, boxes, ellipses and fills at an origin.

#include "console/operation.hpp"

namespace kuimaru::opening {

// The whole figure at origin (PX, PY); leaves palette entry 1 at RGB(113,202,23).
console::Operations mascot_figure(int PX, int PY);

}  // namespace kuimaru::opening
