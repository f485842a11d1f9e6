#pragma once

// The probe's measurements, one for each section of the performance page; each prints its
// Markdown tables and adds its figures, each beside its baseline, to the summary.

#include <filesystem>
#include <string>

#include "bench/figures/probe/report.hpp"

namespace kuimaru::figures {

using Path = std::filesystem::path;

// The headless tour's script: the opening, the main menu, each category and back, and a
// closing; each menu drawn to its end, texts and prompt included, before the key that leaves it.
std::string tour_script();

// Starts without a window beside /bin/true and the floor program's drawing of the same tour:
// times, page faults, peak memory and instructions.
void starts(int rounds, const Path& kuimaru, const Path& floor, const Path& folder,
            const Summary& summary);

// What a shot and the recording of every frame add to the tour, and their PNGs' sizes beside
// what stb's encoder makes of the same pixels.
void shots(int rounds, const Path& kuimaru, const Path& folder, const Summary& summary);

// The first picture in the window, seen from outside, beside the SDL2 baseline and the Xlib
// floor; and the pause drift of the opening.
void first_picture(int rounds, const Path& kuimaru, const Path& welcome, const Path& sdl_window,
                   const Path& xlib_window, const Summary& summary);

// CPU, wake-ups and system calls while a menu waits, beside the Xlib twinkle baseline.
void idle(int runs, int seconds, const Path& kuimaru, const Path& xlib_window, const Path& folder,
          const Summary& summary);

// Key press to the first step of its action.
void keys(int cycles, const Path& kuimaru, const Summary& summary);

// The Windows edition under wine: --version and the tour beside a static C program that
// returns 0; the first picture beside a minimal Win32 window; its peak memory and idle CPU.
void wine_starts(int rounds, const Path& kuimaru_exe, const Path& return0_exe,
                 const Path& window_libraries_exe, const Path& folder, const Summary& summary);
void wine_first_picture(int rounds, const Path& kuimaru_exe, const Path& welcome,
                        const Path& win32_window_exe, const Path& folder, const Summary& summary);

}  // namespace kuimaru::figures
