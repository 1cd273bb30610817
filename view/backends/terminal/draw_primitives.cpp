// The Draw dialect's figures in cells (draw_primitives.h).
#include "view/backends/terminal/draw_primitives.h"

#include <algorithm>
#include <cstdlib>

#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/kind_painters.h"

namespace zel::gui {
namespace {

// Upper bound on either ellipse radius: with a = 2^20, (1 - 2a)·b² starts near -2^61, so the
// doubled error term still fits in an i64.
constexpr i32 kMaxRadius = 1 << 20;

// An outline cell: its character and the pen colour; background and attributes stay.
void pen_cell(CellGrid& grid, i32 x, i32 y, u32 code, u32 colour) {
  // Cells off the grid are dropped here, so callers may pass any coordinates.
  if (!grid.contains(x, y)) return;
  // No background pointer is passed, which is what leaves the cell's background as it was.
  put_glyph(grid, x, y, code, 1, colour, grid.at(x, y).attrs);
}

// A filled cell: a space on the fill colour; foreground and attributes stay.
void fill_cell(CellGrid& grid, i32 x, i32 y, u32 colour) {
  if (!grid.contains(x, y)) return;
  // The existing foreground and attributes are read first so that text written over the fill later
  // keeps its colour.
  const ScreenCell& cell = grid.at(x, y);
  put_glyph(grid, x, y, ' ', 1, cell.fg, cell.attrs, &colour);
}

// One point of the ellipse walk: its outline cell, and the row from beside it to the centre
// (the outline cell itself is not filled).
void plot_ellipse_point(DrawContext& ctx, i64 px, i64 py, i64 xm) {
  CellGrid& grid = *ctx.grid;
  // A row outside the grid is skipped whole, outline and fill alike.
  if (py < 0 || py >= grid.height) return;
  const i32 y = static_cast<i32>(py);
  if (ctx.pen && px >= 0 && px < grid.width) {
    pen_cell(grid, static_cast<i32>(px), y, kFullBlock, ctx.pen_color);
  }
  // A point on the centre column has no cells between it and the centre, so only its outline cell
  // is painted.
  if (!ctx.fill || px == xm) return;
  // Example with xm = 10: px = 6 fills columns 7..10 and px = 14 fills 10..13. Both ends are
  // clamped to the grid.
  const i64 from = std::max<i64>(px < xm ? px + 1 : xm, 0);
  const i64 to = std::min<i64>(px < xm ? xm : px - 1, grid.width - 1);
  for (i64 c = from; c <= to; ++c) fill_cell(grid, static_cast<i32>(c), y, ctx.fill_color);
}

}  // namespace

void set_pen_color(DrawContext& ctx, u32 colour, bool off) {
  // Turning the pen off keeps pen_color, so the next colour given turns it back on.
  if (off) {
    ctx.pen = false;
    return;
  }
  ctx.pen_color = rgb_to_256(colour);
  // While no font colour is set, the text colour tracks each new pen colour.
  if (!ctx.font_color) ctx.text_color = ctx.pen_color;
  ctx.pen = true;
}

void set_fill_color(DrawContext& ctx, u32 colour, bool off) {
  if (off) {
    ctx.fill = false;
    return;
  }
  ctx.fill_color = rgb_to_256(colour);
  ctx.fill = true;
}

void set_font_color(DrawContext& ctx, const u32* colour) {
  // A null colour lets text follow the pen again. draw_text then reads pen_color, so the stale
  // text_color is not used.
  ctx.font_color = colour != nullptr;
  if (colour != nullptr) ctx.text_color = rgb_to_256(*colour);
}

// Bresenham over every octant; the segment ends at the first point outside the grid.
void plot_line(DrawContext& ctx, i32 x0, i32 y0, i32 x1, i32 y1) {
  // plot_line ignores ctx.pen, so every caller checks the pen first.
  if (ctx.grid == nullptr) return;
  CellGrid& grid = *ctx.grid;
  // The differences are taken in 64 bits so that endpoints at the far ends of i32 cannot overflow.
  // dy is kept negative.
  const i64 dx = std::llabs(i64{x1} - x0);
  const i64 dy = -std::llabs(i64{y1} - y0);
  const i32 sx = x0 < x1 ? 1 : -1;
  const i32 sy = y0 < y1 ? 1 : -1;
  // Example (0,0) to (4,2): dx = 4, dy = -2, err = 2. The cells visited are (0,0), (1,1), (2,1),
  // (3,2) and (4,2).
  i64 err = dx + dy;
  for (;;) {
    // Because the walk stops at the first cell outside the grid, a segment that starts off the
    // grid paints nothing.
    if (!grid.contains(x0, y0)) return;
    pen_cell(grid, x0, y0, kFullBlock, ctx.pen_color);
    if (x0 == x1 && y0 == y1) return;
    const i64 e2 = 2 * err;
    if (e2 >= dy) {
      if (x0 == x1) return;
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      if (y0 == y1) return;
      err += dx;
      y0 += sy;
    }
  }
}

void draw_polyline(DrawContext& ctx, const CellPoint* points, i32 count) {
  if (!ctx.pen) return;
  // A count below 2 draws nothing.
  for (i32 i = 0; i + 1 < count; ++i) {
    plot_line(ctx, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  }
}

void draw_box(DrawContext& ctx, CellPoint c1, CellPoint c2) {
  if (ctx.grid == nullptr) return;
  CellGrid& grid = *ctx.grid;
  i64 left = std::min(c1.x, c2.x), right = std::max(c1.x, c2.x);
  i64 top = std::min(c1.y, c2.y), bottom = std::max(c1.y, c2.y);
  // The box is tested against the visible rectangle's size in draw coordinates. A box whose right
  // or bottom edge is below 1 is also skipped.
  if (left > i64{ctx.clip.right} - ctx.clip.left || right < 1 ||
      top > i64{ctx.clip.bottom} - ctx.clip.top || bottom < 1) {
    return;
  }
  left += ctx.x;
  right += ctx.x;
  top += ctx.y;
  bottom += ctx.y;
  // The first column and row are clamped to the widget's origin and to the grid. The outline
  // glyphs are still chosen from the unclamped left and top, so an edge cut off there is not
  // drawn.
  const i64 first_column = std::max<i64>({left, ctx.x, 0});
  const i64 first_row = std::max<i64>({top, ctx.y, 0});
  right = std::min<i64>(right, grid.width - 1);
  bottom = std::min<i64>(bottom, grid.height - 1);
  // clip.bottom and clip.right are exclusive.
  for (i64 r = first_row; r <= bottom && r < ctx.clip.bottom; ++r) {
    for (i64 c = first_column; c <= right && c < ctx.clip.right; ++c) {
      const i32 x = static_cast<i32>(c), y = static_cast<i32>(r);
      // The fill goes first so that the outline glyph replaces its space while keeping the fill as
      // background.
      if (ctx.fill) fill_cell(grid, x, y, ctx.fill_color);
      if (!ctx.pen) continue;
      // A zero code means the cell is not on the outline.
      const u32 code = box_outline_glyph(c, r, left, top, right, bottom, false);
      if (code != 0) pen_cell(grid, x, y, code, ctx.pen_color);
    }
  }
}

void draw_triangle(DrawContext& ctx, const CellPoint corners[3]) {
  if (ctx.grid == nullptr) return;
  CellPoint p[3] = {corners[0], corners[1], corners[2]};
  // Sorting by y puts the top vertex first. p[1] splits the triangle into an upper part and a
  // lower part.
  std::stable_sort(p, p + 3, [](CellPoint a, CellPoint b) { return a.y < b.y; });
  if (ctx.fill) {
    const i64 total = i64{p[2].y} - p[0].y;
    const i64 upper = i64{p[1].y} - p[0].y;
    // Only the rows inside the grid are walked: a tall triangle costs no more than a short one.
    const i64 first = std::max<i64>(0, -i64{p[0].y});
    const i64 last = std::min<i64>(total, i64{ctx.grid->height} - p[0].y);
    // The bottom row p[2].y itself is not filled (i < total), and a flat triangle (total 0) gets
    // no fill; the outline covers both.
    for (i64 i = first; i < last; ++i) {
      // The lower edge is also used when the top edge is flat, so seg is never 0 inside the loop.
      const bool second = i > upper || p[1].y == p[0].y;
      const i64 seg = second ? i64{p[2].y} - p[1].y : upper;
      const double alpha = static_cast<double>(i) / static_cast<double>(total);
      const double beta = static_cast<double>(i - (second ? upper : 0)) / static_cast<double>(seg);
      // a lies on the long edge p0→p2 and b on the short edge. Example p0 = (0,0), p1 = (4,2), p2
      // = (0,4): row 1 spans a = 0 to b = 2, row 2 spans 0..4, and row 3 spans 0..2.
      const i64 a = p[0].x + static_cast<i64>(alpha * static_cast<double>(i64{p[2].x} - p[0].x));
      const i64 b =
          second ? p[1].x + static_cast<i64>(beta * static_cast<double>(i64{p[2].x} - p[1].x))
                 : p[0].x + static_cast<i64>(beta * static_cast<double>(i64{p[1].x} - p[0].x));
      const i64 row = p[0].y + i;
      const i64 from = std::max<i64>(std::min(a, b), 0);
      const i64 to = std::min<i64>(std::max(a, b), ctx.grid->width - 1);
      for (i64 c = from; c <= to; ++c) {
        fill_cell(*ctx.grid, static_cast<i32>(c), static_cast<i32>(row), ctx.fill_color);
      }
    }
  }
  // The outline is drawn after the fill so the edges sit on top of it.
  if (ctx.pen) {
    plot_line(ctx, p[0].x, p[0].y, p[1].x, p[1].y);
    plot_line(ctx, p[1].x, p[1].y, p[2].x, p[2].y);
    plot_line(ctx, p[2].x, p[2].y, p[0].x, p[0].y);
  }
}

// The integer ellipse walk over one quadrant, mirrored, in 64 bits; then the tips of a flat
// ellipse. Radii past kMaxRadius paint nothing: their error terms would pass 64 bits and the
// walk would take millions of steps.
void draw_ellipse(DrawContext& ctx, i32 xm, i32 ym, i32 a, i32 b) {
  if (ctx.grid == nullptr || a < 0 || b < 0 || a > kMaxRadius || b > kMaxRadius) return;
  const i64 aa = i64{a} * a, bb = i64{b} * b;
  // The walk starts at the leftmost point (-a, 0) and steps x toward 0 while y grows.
  i64 x = -i64{a}, y = 0;
  i64 dx = (1 - 2 * i64{a}) * bb, dy = aa;
  i64 err = dx + dy;
  while (x <= 0) {
    // Each step plots all four mirror images. At y = 0 they coincide in pairs.
    plot_ellipse_point(ctx, xm - x, ym + y, xm);
    plot_ellipse_point(ctx, xm + x, ym + y, xm);
    plot_ellipse_point(ctx, xm + x, ym - y, xm);
    plot_ellipse_point(ctx, xm - x, ym - y, xm);
    const i64 e2 = 2 * err;
    if (e2 >= dx) {
      x += 1;
      dx += 2 * bb;
      err += dx;
    }
    if (e2 <= dy) {
      y += 1;
      dy += 2 * aa;
      err += dy;
    }
  }
  // Example with a = 0 and b = 3: the loop ends with y = 0, and rows ym-2..ym+2 of the centre
  // column are then painted.
  for (y += 1; y < b; ++y) {
    plot_ellipse_point(ctx, xm, ym + y, xm);
    plot_ellipse_point(ctx, xm, ym - y, xm);
  }
}

void draw_circle(DrawContext& ctx, CellPoint centre, i32 r) {
  // For r above 2^19 the horizontal radius 2r passes kMaxRadius, so draw_ellipse paints nothing.
  if (r > 0 && r <= kMaxRadius) draw_ellipse(ctx, centre.x, centre.y, 2 * r, r);
}

void draw_ellipse_in_box(DrawContext& ctx, CellPoint top_left, CellPoint size) {
  if (size.x < 1 || size.y < 1) return;
  // The radii are half the size, rounded: a width of 5 gives 2.75, truncated to 2, and a width of
  // 6 gives 3.25, truncated to 3.
  const i32 a = static_cast<i32>((size.x + 0.5) / 2.0);
  const i32 b = static_cast<i32>((size.y + 0.5) / 2.0);
  draw_ellipse(ctx, top_left.x + a, top_left.y + b, a, b);
}

void draw_text(DrawContext& ctx, CellPoint pos, const TextSource& text, u32 para) {
  if (ctx.grid == nullptr) return;
  TextStyle style;
  style.flags = ctx.flags | kStyleEscapes;
  style.para = para;
  // The text colour comes from the font colour first, then the pen colour if the pen is on, else
  // the default.
  style.fg = ctx.font_color ? ctx.text_color : ctx.pen ? ctx.pen_color : kDefaultColour;
  paint_text(*ctx.grid, text, ctx.x + pos.x, ctx.y + pos.y, ctx.clip, style);
}

}  // namespace zel::gui
