/*
 * Copies the program's square icon into a temporary SDL surface and gives that to the window.
 */
#include "console/platform/sdl/window_icon.hpp"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/window_icon_table.hpp"

namespace kuimaru::console {

void set_window_icon(SDL_Window* window) {
  const int size = window_icon_table.size;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  const std::size_t row_bytes = std::size_t(size) * sizeof(std::uint32_t);
  for (int y = 0; y < size; ++y) {
    // Rows are copied one by one because the surface's pitch, counted in bytes, may exceed
    // `row_bytes` where SDL pads its rows.
    std::memcpy(static_cast<unsigned char*>(icon->pixels) + std::size_t(y) * icon->pitch,
                window_icon_table.pixels + std::size_t(y) * size, row_bytes);
  }
  // The window keeps a copy of its own.
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace kuimaru::console
