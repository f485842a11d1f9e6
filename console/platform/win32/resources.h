#pragma once

// The resources compiled into kuimaru.exe (flow/kuimaru.rc.in), by id: read by the resource
// compiler and by the program, which gives its window the icon.

// The mascot icon: 16, 24, 32, 48, 64 and 256 pixels. The first icon in the program is also
// the one the desktop shows for kuimaru.exe.
#define KUIMARU_ICON_ID 1
