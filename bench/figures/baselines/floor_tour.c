/* The floor under the headless tour: the same tour's drawing done by the plainest program, a
   static C program with every step of the tour's trace compiled in (floor_steps.h, made from
   that trace at build time) and drawn into a 640 x 432 picture by plain loops: each clear,
   line, box, filled box, ellipse and fill, and each print as the characters of its cells.
   It has no flow, no key checks, no glyphs and no checks of its coordinates beyond the
   picture's edges, and writes nothing. */

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { width = 640, height = 432, columns = 80, rows = 24 };

enum kind { clear, colours, line, box, filled_box, ellipse, disc, fill, palette, print };

struct step {
  enum kind kind;
  float a, b, c, d; /* corners, or centre and radius, or seed; a palette entry's red... */
  int colour;       /* -1: not given */
  float aspect;
  const char* text;
};

#include "floor_steps.h"

/* Kept outside this file's sight, so that no compiler drops the drawing as unused. */
uint32_t floor_picture[height][width];
char floor_text[rows][columns * 4];

static uint32_t colour_of[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
static int background = 15;

static int pixel_of(float v) {
  return (int)floorf(v + 0.5f);
}

static void plot(int x, int y, uint32_t colour) {
  if (x >= 0 && x < width && y >= 0 && y < height) floor_picture[y][x] = colour;
}

static void row_run(int y, int x0, int x1, uint32_t colour) {
  if (y < 0 || y >= height) return;
  if (x0 < 0) x0 = 0;
  if (x1 >= width) x1 = width - 1;
  for (int x = x0; x <= x1; ++x) floor_picture[y][x] = colour;
}

static void draw_line(int x0, int y0, int x1, int y1, uint32_t colour) {
  const int dx = abs(x1 - x0), dy = -abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  for (int error = dx + dy;;) {
    plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x0 += sx;
    if (twice <= dx) error += dx, y0 += sy;
  }
}

static void draw_box(int x0, int y0, int x1, int y1, uint32_t colour, int filled) {
  if (x0 > x1) {
    const int t = x0;
    x0 = x1, x1 = t;
  }
  if (y0 > y1) {
    const int t = y0;
    y0 = y1, y1 = t;
  }
  for (int y = y0; y <= y1; ++y) {
    if (filled || y == y0 || y == y1) {
      row_run(y, x0, x1, colour);
    } else {
      plot(x0, y, colour);
      plot(x1, y, colour);
    }
  }
}

/* Each row of the ellipse by its equation; a disc fills the rows, an outline takes their ends
   and the columns' ends. */
static void draw_ellipse(int cx, int cy, float r, float aspect, uint32_t colour, int filled) {
  const float rx = fabsf(r), ry = fabsf(r * aspect);
  for (int dy = -(int)ry; dy <= (int)ry; ++dy) {
    const int reach = ry > 0 ? (int)(rx * sqrtf(1 - (float)(dy * dy) / (ry * ry)) + 0.5f) : (int)rx;
    if (filled) {
      row_run(cy + dy, cx - reach, cx + reach, colour);
    } else {
      plot(cx - reach, cy + dy, colour);
      plot(cx + reach, cy + dy, colour);
    }
  }
  if (filled) return;
  for (int dx = -(int)rx; dx <= (int)rx; ++dx) {
    const int reach = rx > 0 ? (int)(ry * sqrtf(1 - (float)(dx * dx) / (rx * rx)) + 0.5f) : (int)ry;
    plot(cx + dx, cy - reach, colour);
    plot(cx + dx, cy + reach, colour);
  }
}

/* Scanline fill up to black, the fill's own marks telling what it painted. */
static uint16_t filled_by[height][width];
static struct { int x, y; } seeds[width * height];

static int open_to(int x, int y, uint16_t fill_number) {
  return floor_picture[y][x] != 0 && filled_by[y][x] != fill_number;
}

/* A seed at the start of every open run of row y within [left, right]. */
static int seed_row(int y, int left, int right, uint16_t fill_number, int count) {
  if (y < 0 || y >= height) return count;
  for (int x = left; x <= right; ++x) {
    if (open_to(x, y, fill_number) && (x == left || !open_to(x - 1, y, fill_number)))
      seeds[count].x = x, seeds[count++].y = y;
  }
  return count;
}

static void draw_fill(int x, int y, uint32_t colour, uint16_t fill_number) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  int count = 0;
  seeds[count].x = x, seeds[count++].y = y;
  while (count > 0) {
    --count;
    const int sy = seeds[count].y;
    int left = seeds[count].x, right = left;
    if (!open_to(left, sy, fill_number)) continue;
    while (left > 0 && open_to(left - 1, sy, fill_number)) --left;
    while (right < width - 1 && open_to(right + 1, sy, fill_number)) ++right;
    for (int px = left; px <= right; ++px)
      floor_picture[sy][px] = colour, filled_by[sy][px] = fill_number;
    count = seed_row(sy - 1, left, right, fill_number, count);
    count = seed_row(sy + 1, left, right, fill_number, count);
  }
}

static void draw_text(int column, int row, const char* text) {
  if (row < 0 || row >= rows || column < 0 || column >= columns) return;
  const size_t room = sizeof floor_text[row] - (size_t)column;
  const size_t length = strlen(text);
  memcpy(floor_text[row] + column, text, length < room ? length : room);
}

int main(void) {
  uint16_t fills = 0;
  for (size_t i = 0; i < sizeof floor_steps / sizeof floor_steps[0]; ++i) {
    const struct step* s = &floor_steps[i];
    const uint32_t colour = s->colour >= 0 ? colour_of[s->colour & 15] : 0;
    switch (s->kind) {
      case clear:
        for (int y = 0; y < height; ++y) row_run(y, 0, width - 1, colour_of[background]);
        if (s->colour == 0) memset(floor_text, ' ', sizeof floor_text);
        break;
      case colours:
        if (s->b >= 0) background = (int)s->b & 15;
        break;
      case line:
        draw_line(pixel_of(s->a), pixel_of(s->b), pixel_of(s->c), pixel_of(s->d), colour);
        break;
      case box:
      case filled_box:
        draw_box(pixel_of(s->a), pixel_of(s->b), pixel_of(s->c), pixel_of(s->d), colour,
                 s->kind == filled_box);
        break;
      case ellipse:
      case disc:
        draw_ellipse(pixel_of(s->a), pixel_of(s->b), s->c, s->aspect, colour, s->kind == disc);
        break;
      case fill:
        draw_fill(pixel_of(s->a), pixel_of(s->b), colour, ++fills);
        break;
      case palette:
        colour_of[s->colour & 15] = (uint32_t)s->a << 16 | (uint32_t)s->b << 8 | (uint32_t)s->c;
        break;
      case print:
        draw_text((int)s->a, (int)s->b, s->text);
        break;
    }
  }
  return 0;
}
