#pragma once

// The fault's error box on SDL: its own message box, which needs no video started.

namespace kuimaru::console {

// Shows `text` in SDL's error box captioned `caption`, both UTF-8, until it is closed: 0 then,
// negative when no box can be shown.
int show_sdl_fault_box(const char* caption, const char* text);

}  // namespace kuimaru::console
