// kuimaru in a web page: the page's script drives the flow through these entries. Nothing in
// a page may block, so each call runs the flow up to its next pause and says when to call
// again: at the pause's deadline, once a key is pressed, or never (the closing screen).

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "console/console.hpp"
#include "console/platform/web/page_backend.hpp"
#include "flow/program_flow.hpp"
#include "flow/trace.hpp"

// The page's script takes a changed row of the text for readers of the page, and the lines
// of the trace when the page asked for one.
EM_JS(void, kuimaru_page_text_row, (int row, const char* text),
      { Module.kuimaruPage.textRow(row, UTF8ToString(text)); });
EM_JS(void, kuimaru_page_trace_lines, (const char* lines),
      { Module.kuimaruPage.traceLines(UTF8ToString(lines)); });

namespace {

using namespace kuimaru;

// What kuimaru_page_step returns besides a delay: the flow waits for a key, or it has ended.
constexpr double waits_for_key = -1;
constexpr double ended = -2;

// The console, the flow and the trace of the page, with the text rows as the page has them.
struct Page {
  explicit Page(std::unique_ptr<console::PageBackend> page_backend, double pause_unit_ms,
                bool traced)
      : backend(*page_backend),
        console(std::move(page_backend), {pause_unit_ms, {}, {}}),
        trace(traced ? flow::Trace(trace_text, "the page's trace", false, console) : flow::Trace()),
        program(console, trace, std::cerr) {
    console.set_after_show_and_before_start([this] { trace.flush(); });
  }

  // Runs the flow up to its next pause, wait for a key, or end.
  double step() {
    for (;;) {
      switch (program.advance()) {
        case flow::Next::Step:
          program.perform();
          if (const auto deadline = backend.take_deadline()) {
            return std::max(0.0, *deadline - backend.real_ms());
          }
          break;
        case flow::Next::KeyWait:
          console.show();
          return waits_for_key;
        case flow::Next::Halted:
        case flow::Next::Launched:
        case flow::Next::Closed:
          console.show();
          return ended;
      }
    }
  }

  // A press arrives; whether the flow should go on now rather than at its deadline.
  bool press(int key) {
    const flow::Stage stage = program.state().stage;
    if (stage == flow::Stage::Halted || stage == flow::Stage::Launched) return false;
    console.press(key);
    const bool taken =
        flow::dispatch(program.state(), program.bindings().slots(), program.activity(), key).fate ==
        flow::PressFate::Taken;
    if (waiting_for_key || taken) {
      backend.end_pause_early();
      return true;
    }
    return false;
  }

  // Hands the page what changed in the text rows and the trace. The text changes only where
  // the screen was shown anew, so only the cells there are looked at, and a row's text is made
  // again only where one of them changed: a pause in the twinkle costs next to nothing.
  void hand_over() {
    const console::PixelRect shown = backend.take_shown();
    if (!shown.empty()) {
      const int first_column = shown.x0 / console::cell_width;
      const int last_column = (shown.x1 - 1) / console::cell_width;
      for (int row = shown.y0 / console::cell_height; row <= (shown.y1 - 1) / console::cell_height;
           ++row) {
        auto& kept = rows[static_cast<std::size_t>(row)];
        bool changed = false;
        for (int column = first_column; column <= last_column; ++column) {
          const console::Cell& cell = console.text().cell(column, row);
          auto& shown_cell = kept[static_cast<std::size_t>(column)];
          changed = changed || shown_cell.glyph != cell.glyph || shown_cell.part != cell.part;
          shown_cell = {cell.glyph, cell.part};
        }
        if (changed) kuimaru_page_text_row(row, console.text().row_text(row).c_str());
      }
    }
    trace.flush();
    if (const std::string lines = trace_text.str(); !lines.empty()) {
      kuimaru_page_trace_lines(lines.c_str());
      trace_text.str({});
    }
  }

  console::PageBackend& backend;
  console::Console console;
  std::ostringstream trace_text;
  flow::Trace trace;
  flow::ProgramFlow program;
  // What the page's rows show: each cell's glyph and part, none at first.
  struct ShownCell {
    const console::Glyph* glyph = nullptr;
    console::CellPart part = console::CellPart::Single;
  };
  std::array<std::array<ShownCell, console::text_columns>, console::text_rows> rows{};
  bool waiting_for_key = false;
};

std::unique_ptr<Page> page;

}  // namespace

extern "C" {

// Starts the flow with pauses of `pause_unit_ms`; with `traced` the page gets the trace.
EMSCRIPTEN_KEEPALIVE void kuimaru_page_start(double pause_unit_ms, int traced) {
  page = std::make_unique<Page>(std::make_unique<kuimaru::console::PageBackend>(), pause_unit_ms,
                                traced != 0);
}

// Runs the flow on; returns the milliseconds until the next call, -1 when it waits for a key,
// -2 when it has ended.
EMSCRIPTEN_KEEPALIVE double kuimaru_page_step() {
  page->backend.call_begins();
  double next = ended;
  try {
    next = page->step();
  } catch (const std::exception& error) {
    std::cerr << "kuimaru: " << error.what() << std::endl;
  }
  page->waiting_for_key = next == waits_for_key;
  page->hand_over();
  return next;
}

// A press of F1 to F5; returns 1 when the page should call kuimaru_page_step now.
EMSCRIPTEN_KEEPALIVE int kuimaru_page_press(int key) {
  return page->press(key) ? 1 : 0;
}

// The page shows the screen sharply at `width` x `height` device pixels; 0 x 0: its own
// pixels, which the browser widens by a whole factor.
EMSCRIPTEN_KEEPALIVE void kuimaru_page_fit_sharply(int width, int height) {
  page->backend.fit_sharply(width, height);
}

// The screen's own 640 x 432 pixels go to the page.
EMSCRIPTEN_KEEPALIVE void kuimaru_page_put_screen() {
  page->backend.put_screen();
}

// The key whose cap the picture shows at the screen point (x, y), or 0.
EMSCRIPTEN_KEEPALIVE int kuimaru_page_key_at(int x, int y) {
  return page->console.key_at({x, y}).value_or(0);
}

}  // extern "C"
