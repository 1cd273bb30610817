// Rich-text styles and metrics (text_box.h).
#include "view/backends/terminal/text_box.h"

#include <algorithm>
#include <climits>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/float.h"
#include "datatypes/point.h"
#include "datatypes/point_cells.h"
#include "datatypes/string.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/draw_dialect.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/keyword_names.h"
#include "view/backends/terminal/text_measure.h"
#include "view/backends/terminal/text_painter.h"

namespace zel::gui {
namespace {

// A style range: a 0-based first cell and a cell count.
struct Range {
  i32 start = 0, length = 0;
};

// The cells of the range that exist: the part before the first cell or past the last is cut.
template <typename F>
void each_cell(std::vector<ScreenCell>& cells, Range r, F f) {
  const i64 n = static_cast<i64>(cells.size());
  const i64 from = std::max<i64>(r.start, 0);
  // Example: start -2 and length 5 on 4 cells visits cells 0 to 2; both ends are clamped.
  const i64 to = std::min<i64>(i64{r.start} + r.length, n);
  for (i64 i = from; i < to; ++i) f(cells[static_cast<std::size_t>(i)]);
}

bool tuple_q(const Cell& v) { return type_of(&v) == TYPE_TUPLE; }

// The walk over the style block: its values by absolute index, read again at every step.
struct Styles {
  const Cell& block;
  // One past the absolute index of the block's last value.
  i32 tail() const { return static_cast<i32>(block.data1) + block::length_from_head(&block); }
  // An index past the tail reads as an empty cell, so looking ahead at k + 1 near the end is
  // harmless.
  Cell at(i32 k) const { return k < tail() ? *block::abs_cell_at(&block, k) : Cell{}; }
  // The optional colour and line style after `underline`, `strike` and `border`.
  i32 skip_decoration(i32 k) const {
    // Example: underline at k = 4, a tuple at 5 and a lit-word at 6 return 6; the caller's ++k
    // then moves past both.
    if (tuple_q(at(k + 1))) ++k;
    const Cell style = at(k + 1);
    return type_of(&style) == TYPE_LIT_WORD ? k + 1 : k;
  }
};

// A text cell's width and the text's characters from its position.
struct Chars {
  const Cell& text;
  // Counted from the string's position, not from its head.
  i32 size() const { return string::abs_length_q(&text) - static_cast<i32>(text.data1); }
  u32 at(i32 i) const { return string::char_at(&text, static_cast<i32>(text.data1) + i); }
};

// Caret position of index `target` (types 0 and 6).
Cell caret_position(const Chars& text, i32 limit, i32 target, bool lower) {
  // c is the column, r the row, k the caret index reached and w the width of the last character.
  i32 c = 0, r = 0, k = 0, w = 0;
  for (i32 p = 0; k < target && p < text.size();) {
    const u32 ch = text.at(p);
    if (ch == '\n') {
      c = 0;
      ++r;
      ++k;
      ++p;
      continue;
    }
    w = char_width(static_cast<i32>(ch));
    c += w;
    // A character that passes the limit wraps: the row advances and the same character is tried
    // again at column 0.
    if (c > limit) {
      ++r;
      c -= w;
      // If the character began at column 0 it can never fit, so the walk stops instead of wrapping
      // forever.
      if (c < 1) break;
      c = 0;
      continue;
    }
    ++k;
    ++p;
  }
  Cell out{TYPE_POINT2D, 0, 0, 0};
  // Example, limit 3, text "abcd", target 4: d wraps to row 1 and ends with c = 1 and w = 1, so
  // the result is 1x2 when lower, else 0x1.
  if (lower) point2D::make_at(&out, static_cast<float>(c), static_cast<float>(r + 1));
  else point2D::make_at(&out, static_cast<float>(c - w), static_cast<float>(r));
  return out;
}

// Caret index (type 1) or character index (type 5) under the point.
i32 index_at(const Chars& text, i32 limit, double tx, double ty, bool character) {
  const i32 n = text.size();
  // Indices are 1-based, so k starts at 1.
  i32 c = 0, r = 0, k = 1, p = 0;
  // The first walk goes down rows until row ty; the second goes across that row until column tx.
  while (p < n && r < ty) {
    const u32 ch = text.at(p);
    if (ch == '\n') {
      ++r;
      c = 0;
      ++k;
      ++p;
      continue;
    }
    c += char_width(static_cast<i32>(ch));
    // Reaching the limit exactly ends the row with the character on it; passing the limit moves
    // the character to the next row.
    if (c >= limit) {
      ++r;
      const bool passed = c > limit;
      c = 0;
      if (passed) continue;  // the character starts the next row; it is counted there
    }
    ++k;
    ++p;
  }
  while (p < n && c < tx) {
    const u32 ch = text.at(p++);
    ++k;
    // A line feed ends the row walk after being counted.
    if (ch == '\n') break;
    c += char_width(static_cast<i32>(ch));
  }
  // For a character index, a point past the end of the text backs off one, onto the last
  // character.
  if (character && c <= tx && r <= ty && p >= n) --k;
  return k;
}

double coordinate(const Cell& point, int i) {
  // A pair's x and y are its integer components; a type that is neither pair nor point gives 0.
  if (type_of(&point) == TYPE_PAIR) return static_cast<i32>(i == 0 ? point.data2 : point.data3);
  if (type_of(&point) == TYPE_POINT2D) return point::component(&point, i);
  return 0;
}

// The face's width in cells, unlimited without a size.
i32 width_limit(const Cell& face) {
  const Cell* size = field(face, "size");
  if (size == nullptr) return INT_MAX;
  // A pair's x, or a point's first component, is the width.
  if (type_of(size) == TYPE_PAIR) return static_cast<i32>(size->data2);
  if (type_of(size) == TYPE_POINT2D) return static_cast<i32>(point::component(size, 0));
  return INT_MAX;
}

}  // namespace

void apply_styles(std::vector<ScreenCell>& cells, const Cell& block) {
  const Styles styles{block};
  Range range;
  // Some cases below move k further, consuming the values that follow their word.
  for (i32 k = static_cast<i32>(block.data1); k < styles.tail(); ++k) {
    const Cell v = styles.at(k);
    switch (type_of(&v)) {
      case TYPE_PAIR: {
        // The pair x*y is 1-based, so it starts at cell x - 1; it stays in effect for the styles
        // that follow, until the next pair.
        range.start = static_cast<i32>(v.data2) - 1;
        range.length = static_cast<i32>(v.data3);
        break;
      }
      case TYPE_TUPLE: {
        // A colour tuple sets the foreground, converted to the 256-colour table.
        const u32 colour = rgb_to_256(get_tuple_color(&v));
        each_cell(cells, range, [colour](ScreenCell& c) { c.fg = colour; });
        break;
      }
      case TYPE_STRING:
      case TYPE_INTEGER:
      case TYPE_FLOAT: break;  // font name and size: nothing to do in cells
      case TYPE_WORD: {
        u32 bit = 0;
        if (word_named_q(&v, "bold")) bit = kAttrBold;
        else if (word_named_q(&v, "italic")) bit = kAttrItalic;
        else if (word_named_q(&v, "underline")) bit = kAttrUnderline;
        else if (word_named_q(&v, "strike")) bit = kAttrStrike;
        if (bit != 0) {
          each_cell(cells, range, [bit](ScreenCell& c) { c.attrs |= bit; });
          // Underline and strike may be followed by a colour and a line style, which are skipped;
          // bold and italic take none.
          if (bit == kAttrUnderline || bit == kAttrStrike) k = styles.skip_decoration(k);
        } else if (word_named_q(&v, "border")) {
          // A border is consumed but does nothing in cells.
          k = styles.skip_decoration(k);
        } else if (word_named_q(&v, "backdrop")) {
          Cell colour = styles.at(k + 1);
          // A word is looked up and its value used as the colour.
          if (type_of(&colour) == TYPE_WORD) colour = *context::get_address(&colour);
          // A missing or non-tuple colour raises at its index, clamped to the tail when backdrop
          // is the block's last value.
          if (!tuple_q(colour)) raise_draw_invalid(block, std::min(k + 1, styles.tail()));
          const u32 bg = rgb_to_256(get_tuple_color(&colour));
          each_cell(cells, range, [bg](ScreenCell& c) { c.bg = bg; });
          // The colour value is consumed.
          ++k;
        } else {
          raise_draw_invalid(block, k);
        }
        break;
      }
      default: raise_draw_invalid(block, k);
    }
  }
}

bool rich_text_cells(const Cell& face, std::vector<ScreenCell>& cells) {
  cells.clear();
  const Cell* type = field(face, "type");
  if (type == nullptr || type_of(type) != TYPE_WORD || !word_named_q(type, "rich-text")) {
    return false;
  }
  const Cell* text_field = field(face, "text");
  const Cell* data = field(face, "data");
  if (text_field == nullptr || type_of(text_field) != TYPE_STRING || data == nullptr ||
      type_of(data) != TYPE_BLOCK) {
    return false;
  }
  const Cell text = *text_field;
  const Cell styles = *data;
  const Chars chars{text};
  if (chars.size() <= 0) return false;
  const Cell* colour = field(face, "color");
  // Without a colour tuple the background is 0; the foreground starts as the default colour and no
  // attributes are set.
  const u32 bg = colour != nullptr && tuple_q(*colour) ? rgb_to_256(get_tuple_color(colour)) : 0;
  cells.resize(static_cast<std::size_t>(chars.size()));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = ScreenCell{chars.at(static_cast<i32>(i)), bg, kDefaultColour, 0};
  }
  apply_styles(cells, styles);
  return true;
}

void text_box_metric(const Cell& face, const Cell& arg, i32 type, Cell* out) {
  // INT_MAX when the face has no usable size, so text then never wraps.
  const i32 w = width_limit(face);
  const Cell text = *field(face, "text");
  const Chars chars{text};
  switch (type) {
    case 0:
    case 6: {
      // A non-integer argument asks for caret index 0.
      const i32 target = type_of(&arg) == TYPE_INTEGER ? static_cast<i32>(arg.data2) : 0;
      *out = caret_position(chars, w, target, type == 6);
      return;
    }
    case 1:
    case 5:
      *out = Cell{
          TYPE_INTEGER, 0,
          static_cast<u32>(index_at(chars, w, coordinate(arg, 0), coordinate(arg, 1), type == 5)),
          0};
      return;
    case 2:
      *out = Cell{TYPE_FLOAT, 0, 0, 0};
      // Every line is one cell row high, so the height is always 1.0.
      float_::set(out, 1.0);
      return;
    case 3:
    case 4: {
      // Wrapped at the face's width: 4 answers the line count, 3 a point of widest line by lines.
      const WrapExtent e = wrap_extent(TextSource{&text, {}, {}}, w);
      if (type == 4) {
        *out = Cell{TYPE_INTEGER, 0, static_cast<u32>(e.lines), 0};
      } else {
        *out = Cell{TYPE_POINT2D, 0, 0, 0};
        point2D::make_at(out, static_cast<float>(e.width), static_cast<float>(e.lines));
      }
      return;
    }
    default: *out = constants::none_value;
  }
}

}  // namespace zel::gui
