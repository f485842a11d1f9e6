#pragma once

// The mascot 杭丸, drawn from point lists, lines, boxes, ellipses and fills at an origin.

#include "console/operation.hpp"

namespace kuimaru::opening {

// Appends the whole figure at origin (PX, PY); leaves palette entry 1 at RGB(113,202,23).
void mascot_figure(console::Operations& out, int PX, int PY);

}  // namespace kuimaru::opening
