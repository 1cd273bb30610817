// The Draw dialect's keywords as symbol ids, interned once per boot (the boot's Draw segment
// calls `build`), so that the interpreter compares a word with one id lookup.
//
// Invariants: ids are canonical (case variants of a keyword are the keyword); `id` answers 0
// before `build`.
#pragma once
#include "runtime/cell.h"

namespace zel::gui::draw_words {

// clang-format off
enum Word : u8 {
  line, line_width, box, triangle, pen, fill_pen, polygon, circle, anti_alias, font, text,
  ellipse, arc, curve, spline, line_join, line_cap, line_pattern, matrix, append, prepend,
  invert_matrix, reset_matrix, push, clip, crop, replace, intersect, union_, xor_, exclude,
  complement, rotate, scale, translate, skew, transform, shape, curv, hline, vline, move, qcurv,
  qcurve, sweep, large, close, off, closed, miter, miter_bevel, round, bevel, square, flat,
  border, repeat, reflect, linear, radial, diamond, pattern, bitmap, pad, tile, flip_x, flip_y,
  flip_xy, clamp, shadow, inset, image,
  count
};
// clang-format on

void build();
i32 id(Word w);
// The keyword a word cell spells, or count when none.
Word of(const Cell* word);
// Whether a word-like cell spells the keyword.
inline bool is(const Cell* word, Word w) { return of(word) == w; }

}  // namespace zel::gui::draw_words
