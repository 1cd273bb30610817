// Turns the cell grid of the active window into the bytes of one repaint. The first repaint,
// and any after the terminal's picture was lost (an erase for console output, a resize, a
// window activation, a change of the window's size, a return from suspension), rewrites the
// whole window area; every other repaint writes only the runs of cells that changed since the
// last frame written, so a slow or remote terminal is not flooded at every frame. Both leave
// the same picture and the cursor at the same place.
//
// Invariants: `rendered_lines` is the window row the cursor is on after a repaint (the rows an
// inline repaint moves up over); the last frame is the grid as the terminal shows it whenever
// `last_valid` holds. Control code points are written as U+FFFD, never as themselves.
#pragma once
#include <string>

#include "view/backends/terminal/screen_cell.h"

namespace zel::gui {

// Where the terminal cursor goes after a repaint: a caret-bearing focused widget's cell.
struct CaretPlace {
  bool shown = false;
  i32 column = 0;
  i32 row = 0;
};

// Appends the SGR sequence of a colour (foreground or background).
void emit_color(std::string& out, u32 colour, bool foreground);
// Appends the sequences that change the terminal's attributes and colours from `from` to `to`.
void emit_attributes(std::string& out, const ScreenCell& from, const ScreenCell& to);
// Appends cells [from, to) of row r; `current` holds the terminal's attributes and colours.
void write_cells(const CellGrid& grid, i32 r, i32 from, i32 to, ScreenCell& current,
                 std::string& out);

class AnsiEncoder {
 public:
  // Appends the bytes of a repaint of `grid` to `out`: a full rewrite or the changed runs.
  void encode(const CellGrid& grid, bool full_screen, const CaretPlace& caret, std::string& out);
  // The terminal no longer shows the last frame: the next repaint rewrites everything.
  void invalidate() { last_valid_ = false; }
  // The window was erased (console output above it): the cursor is back at its first row.
  void erased() {
    last_valid_ = false;
    rendered_lines_ = 0;
  }
  i32 rendered_lines() const { return rendered_lines_; }
  void reset() {
    last_ = CellGrid{};
    last_valid_ = false;
    rendered_lines_ = 0;
    last_caret_ = CaretPlace{};
  }

 private:
  void full(const CellGrid& grid, bool full_screen, std::string& out);
  void diff(const CellGrid& grid, bool full_screen, std::string& out);
  void place_cursor(const CellGrid& grid, const CaretPlace& caret, std::string& out);
  void move_to(i32 column, i32 row, bool full_screen, std::string& out);

  CellGrid last_;
  bool last_valid_ = false;
  i32 rendered_lines_ = 0;
  CaretPlace last_caret_;
};

}  // namespace zel::gui
