// What the terminal shows of the windows: the active window's cell grid, painted from its
// widget tree when dirty and written through the encoder; inline (under the prompt, redrawn in
// place, erased for console output) or full screen (alternate screen, from its top-left).
// Output goes to a writer, so tests capture the bytes.
//
// Invariants: only the active window is painted; a repaint happens only when dirty and clears
// it; after an erase, a resize or a return from suspension the next repaint is a full rewrite.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "view/backends/terminal/ansi_encoder.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

class ScreenState {
 public:
  using Writer = std::function<void(std::string_view bytes)>;
  // Paints one widget at its window position (its kind's render).
  using Render = std::function<void(u32 widget, i32 x, i32 y)>;

  ScreenState(WidgetTree& tree, Writer writer) : tree_(tree), writer_(std::move(writer)) {}

  // Marks the widget's window (the focused widget's for 0) dirty when it is the active one.
  void mark_dirty(u32 widget);
  // Repaints the active window when dirty. Answers whether the terminal cursor shows the
  // focused widget's caret (a caret on a row cut off by the console is not shown).
  bool refresh(const Render& render);

  void erase_inline();   // before console output
  void after_print();    // after it: repaint in full below the output
  void leave_inline();   // end of the outermost loop
  // The end of the outermost loop: no grid, caret or origin, nothing due; the next repaint
  // is a full rewrite. Full-screen requested and window shown stay.
  void reset();
  // The terminal's picture was lost (resize, activation, alternate screen, return from
  // suspension): the next repaint rewrites everything.
  void invalidate() {
    encoder_.invalidate();
    dirty = true;
  }

  CellGrid grid;
  CaretPlace caret;
  i32 console_width = 80, console_height = 24;
  i32 origin_row = 0;
  bool raw_mode = true;
  bool full_screen_requested = false;
  bool window_shown = false;
  bool dirty = false;

 private:
  void fit(const WindowRecord& record);
  void paint(u32 widget, const Render& render);
  void write(const std::string& bytes) {
    if (!bytes.empty()) writer_(bytes);
  }

  WidgetTree& tree_;
  Writer writer_;
  AnsiEncoder encoder_;
  std::string out_;
};

}  // namespace zel::gui
