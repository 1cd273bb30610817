// The Draw dialect's interpreter: walks a draw block once, checks every command's arguments as
// a graphic backend checks them, paints the colour commands and the figures `line`, `box`,
// `triangle`, `circle`, `ellipse` and `text` through the cell primitives, and gives every other
// command no effect. Nested blocks (and those of `push`, `clip` and the transformations) run
// with the same context; the shape sub-dialect of `shape` and `clip` is checked the same way.
//
// Errors: a bad value raises script `draw-invalid` with the block positioned at it; a block
// reached again while it runs raises `draw-infinite`; nesting past the cycle stack raises
// internal `too-deep`; a word bound to nothing where a colour, image or font is due raises the
// lookup's own error. With `system/view/silent?` on, a bad value stops the run quietly
// (`DrawSilenced`) instead.
//
// Invariants: each running block's series is on the cycle stack while it runs; a raise
// empties the cycle stack. Values of the block are read by index at every step, so a set-word's
// change handler may allocate (and even change the block) without leaving a stale pointer.
#pragma once
#include "runtime/cell.h"
#include "view/backends/terminal/draw_primitives.h"

namespace zel::gui {

// Thrown when a bad value is met with `system/view/silent?` on.
struct DrawSilenced {};

// `draw-begin`: pen on in the default colour, no fill, text colour following the pen.
void draw_begin(DrawContext& ctx);
// Runs the block from its position. With quiet_sets, set-words set their word without change
// handlers (a repaint must not run them).
void parse_draw(DrawContext& ctx, const Cell& cmds, bool quiet_sets);
// Raises `draw-invalid` at value `index` (absolute) of the block, or `draw-infinite` when that
// value is a block of the same series.
[[noreturn]] void raise_draw_invalid(const Cell& block, i32 index);

}  // namespace zel::gui
