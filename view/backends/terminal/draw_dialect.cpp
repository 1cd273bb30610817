// The Draw dialect's interpreter (draw_dialect.h). Each command's reader starts with the walk
// on its keyword, consumes its arguments and leaves the walk on the last one it took.
#include "view/backends/terminal/draw_dialect.h"

#include <cmath>
#include <limits>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/float.h"
#include "datatypes/logic.h"
#include "datatypes/point_cells.h"
#include "datatypes/system_fields.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/draw_words.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/text_box.h"
#include "view/backends/terminal/widget_handles.h"

namespace zel::gui {
namespace {

using W = draw_words::Word;

// Error ids of raise_draw_invalid: draw-invalid for a bad or missing value, draw-infinite for a
// block that would run itself.
constexpr int kDrawInvalid = detail::script("draw-invalid");
constexpr int kDrawInfinite = detail::script("draw-infinite");

// Only a logic true in the system field view/silent? counts; with it a bad value throws
// DrawSilenced instead of firing a script error.
bool silent_q() {
  const Cell* silent = system_fields::find({"view", "silent?"});
  return silent != nullptr && type_of(silent) == TYPE_LOGIC && logic::get(silent) == 1;
}

bool point_q(const Cell& v) { return type_of(&v) == TYPE_PAIR || type_of(&v) == TYPE_POINT2D; }
bool number_q(const Cell& v) { return type_of(&v) == TYPE_INTEGER || type_of(&v) == TYPE_FLOAT; }
// A scale also allows a percent; only scale and transform read scales.
bool scale_q(const Cell& v) { return number_q(v) || type_of(&v) == TYPE_PERCENT; }
bool word_q(const Cell& v) { return type_of(&v) == TYPE_WORD; }
bool integer_q(const Cell& v) { return type_of(&v) == TYPE_INTEGER; }
bool float_q(const Cell& v) { return type_of(&v) == TYPE_FLOAT; }

// A float truncated toward zero into a cell coordinate; NaN is 0, and magnitudes past the
// 32-bit range stop at its ends.
i32 truncate(double f) {
  // Examples: 3.9 gives 3, -3.9 gives -3, 1e12 gives the largest i32.
  if (std::isnan(f)) return 0;
  if (f <= static_cast<double>(std::numeric_limits<i32>::min())) {
    return std::numeric_limits<i32>::min();
  }
  if (f >= static_cast<double>(std::numeric_limits<i32>::max())) {
    return std::numeric_limits<i32>::max();
  }
  return static_cast<i32>(f);
}

CellPoint cell_point(const Cell& v) {
  // A pair holds its integer components in data2 and data3; a point2D's float components are
  // truncated.
  if (type_of(&v) == TYPE_PAIR) return {static_cast<i32>(v.data2), static_cast<i32>(v.data3)};
  return {truncate(point::component(&v, 0)), truncate(point::component(&v, 1))};
}

// A walk over one block: its cell (kept alive while the walk lasts) and the absolute index of
// the current value.
class Walk {
 public:
  // block_ is declared before keep_, so the root is made from the initialised copy; i starts at
  // the block's own head index, not at 0.
  explicit Walk(const Cell& block)
      : block_(block), keep_(block_), i(static_cast<i32>(block.data1)) {}

  const Cell& block() const { return block_; }
  // Absolute index one past the last value: the head plus the length from the head.
  i32 tail() const { return static_cast<i32>(block_.data1) + block::length_from_head(&block_); }
  bool has(i32 k) const { return k < tail(); }
  // A copy of value k; a cell of type 0 at or past the tail.
  Cell at(i32 k) const { return has(k) ? *block::abs_cell_at(&block_, k) : Cell{}; }
  // A missing argument past the tail is reported at the tail itself.
  [[noreturn]] void invalid(i32 k) const { raise_draw_invalid(block_, std::min(k, tail())); }

 private:
  Cell block_;
  CellRoot keep_;

 public:
  i32 i;
};

// The value of a word where a colour, image or font is due: the lookup's own error for a word
// bound to nothing.
Cell word_value(const Cell& word) { return *context::get_address(&word); }

// Every reader leaves w.i on the last value it consumed; the loop in run then steps past it to the
// next command.
class Interpreter {
 public:
  Interpreter(DrawContext& ctx, bool quiet_sets) : ctx_(ctx), quiet_sets_(quiet_sets) {}

  void run(const Cell& cmds);

 private:
  // Argument readers: `need_*` raise at the value when it is missing or of another kind and
  // answer the position after it; `take_*` take the value only when it has the kind.
  i32 need_point(const Walk& w, i32 k) const {
    // Readers nest inside out: need_point(w, need_point(w, k)) checks k and k + 1 and answers k +
    // 2.
    if (!point_q(w.at(k))) w.invalid(k);
    return k + 1;
  }
  i32 need_number(const Walk& w, i32 k) const {
    if (!number_q(w.at(k))) w.invalid(k);
    return k + 1;
  }
  i32 need_scale(const Walk& w, i32 k) const {
    if (!scale_q(w.at(k))) w.invalid(k);
    return k + 1;
  }
  // Takes zero or more values, stopping at the first of another kind.
  static i32 take_while(const Walk& w, i32 k, bool (*kind)(const Cell&)) {
    while (kind(w.at(k))) ++k;
    return k;
  }
  static i32 take_points(const Walk& w, i32 k) { return take_while(w, k, point_q); }
  static i32 take_if(const Walk& w, i32 k, bool (*kind)(const Cell&)) {
    return kind(w.at(k)) ? k + 1 : k;
  }
  static i32 take_word(const Walk& w, i32 k, std::initializer_list<W> words) {
    // Any other word stays untaken, left for the next reader or command.
    const Cell v = w.at(k);
    if (!word_q(v)) return k;
    const W which = draw_words::of(&v);
    for (W allowed : words) {
      if (which == allowed) return k + 1;
    }
    return k;
  }
  // A colour: a tuple, or a word whose value is a tuple (another value raises).
  bool colour_at(const Walk& w, i32 k, u32* packed) const {
    Cell v = w.at(k);
    if (word_q(v)) {
      v = word_value(v);
      // A word bound to a non-tuple raises, while any other non-tuple answers false and leaves the
      // choice to the caller.
      if (type_of(&v) != TYPE_TUPLE) w.invalid(k);
    }
    if (type_of(&v) != TYPE_TUPLE) return false;
    if (packed != nullptr) *packed = get_tuple_color(&v);
    return true;
  }
  // Whether value k is a colour, a word counting by its value; nothing raises but a lookup.
  static bool colour_like(const Walk& w, i32 k) {
    Cell v = w.at(k);
    if (word_q(v)) v = word_value(v);
    return type_of(&v) == TYPE_TUPLE;
  }
  // An argument due as a value of `type`, or a word holding one.
  Cell need_word_valued(const Walk& w, i32 k, u32 type) const {
    if (!w.has(k)) w.invalid(k);
    Cell v = w.at(k);
    if (word_q(v)) v = word_value(v);
    if (type_of(&v) != type) w.invalid(k);
    return v;
  }
  // The optional 'pen or 'fill-pen before a transformation.
  static i32 take_matrix_target(const Walk& w, i32 k) {
    const Cell v = w.at(k);
    // Only a lit-word 'pen or 'fill-pen is taken; any other value stays as the first argument.
    if (type_of(&v) != TYPE_LIT_WORD) return k;
    const W which = draw_words::of(&v);
    return which == W::pen || which == W::fill_pen ? k + 1 : k;
  }
  // A trailing block, run; answers the position of the last value taken.
  i32 run_optional_block(const Walk& w, i32 k) {
    const Cell v = w.at(k);
    // Without a block the answer is k - 1, the last value before k, so the caller's w.i stays on
    // what it took.
    if (type_of(&v) != TYPE_BLOCK) return k - 1;
    run(v);
    return k;
  }

  // A set-word takes the block positioned at the value after it.
  void set_here(const Walk& w, Cell word) const {
    // The copy is positioned after the set-word, so in [a: pen red] the word a gets the block from
    // pen on; keep roots it while it is stored.
    Cell here = w.block();
    here.data1 = static_cast<u32>(w.i + 1);
    const CellRoot keep(here);
    if (quiet_sets_) low_context::set_in(&word, &here, word.data1, false);
    else context::set(&word, &here);
  }

  void command(Walk& w, W which);
  void pen(Walk& w, bool fill);
  i32 gradient(Walk& w, i32 k, W kind);
  i32 pattern_or_bitmap(Walk& w, i32 k, bool bitmap);
  void line(Walk& w);
  void figure(Walk& w, W which);
  void text(Walk& w);
  void image(Walk& w);
  void shadow(Walk& w);
  void clip(Walk& w);
  void transformation(Walk& w, W which);
  void matrix(Walk& w);
  void shape(const Cell& cmds);
  i32 shape_command(const Walk& w, W which);

  DrawContext& ctx_;
  bool quiet_sets_;
};

// Keeps a running block's series on the cycle stack.
class Running {
 public:
  explicit Running(const Cell& block) {
    // A series already on the cycle stack means a block reached itself through nesting, raised as
    // draw-infinite through index -1.
    if (cycles::find_q(block.data2)) raise_draw_invalid(block, -1);
    cycles::push(block.data2);
  }
  ~Running() {
    // raise_draw_invalid empties the cycle stack before raising, so guards left during the
    // unwinding find depth 0 and pop nothing.
    if (cycles::depth() > 0) cycles::pop();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

void Interpreter::run(const Cell& cmds) {
  const Running running(cmds);
  Walk w(cmds);
  for (; w.i < w.tail(); ++w.i) {
    Cell v = w.at(w.i);
    switch (type_of(&v)) {
      case TYPE_WORD: {
        const W which = draw_words::of(&v);
        // A word that draw_words::of answers as W::count raises at the word itself.
        if (which == W::count) w.invalid(w.i);
        command(w, which);
        break;
      }
      // A set-word only records this position; the loop goes on at the next value.
      case TYPE_SET_WORD: set_here(w, v); break;
      // A nested block runs as its own command list; Running raises if its series is already
      // running.
      case TYPE_BLOCK: run(v); break;
      default: w.invalid(w.i);
    }
  }
}

void Interpreter::command(Walk& w, W which) {
  // k is the position of the first argument.
  const i32 k = w.i + 1;
  switch (which) {
    case W::pen: return pen(w, false);
    case W::fill_pen: return pen(w, true);
    case W::box:
    case W::triangle:
    case W::circle:
    case W::ellipse: return figure(w, which);
    case W::line: return line(w);
    // need_number answers k + 1, so w.i lands on the width itself.
    case W::line_width: w.i = need_number(w, k) - 1; return;
    case W::line_join:
    case W::line_cap:
      if (!word_q(w.at(k))) w.invalid(k);
      w.i = k;
      return;
    // Zero or more integers; with none w.i stays on the keyword.
    case W::line_pattern: w.i = take_while(w, k, integer_q) - 1; return;
    case W::polygon: {
      const i32 end = take_points(w, k);
      // At least three points; with none the error points at the keyword, else at the last point
      // taken: polygon 0x0 5x5 raises at 5x5.
      if (end - k < 3) w.invalid(end == k ? w.i : end - 1);
      w.i = end - 1;
      return;
    }
    case W::anti_alias:
      // Unlike line-join, a missing word raises at the keyword, not at the argument.
      if (!word_q(w.at(k))) w.invalid(w.i);
      w.i = k;
      return;
    case W::font: {
      // The font's color field, when a tuple, becomes the font colour; any other value or none
      // clears it.
      const Cell font = need_word_valued(w, k, TYPE_OBJECT);
      const Cell* colour = field(font, "color");
      if (colour != nullptr && type_of(colour) == TYPE_TUPLE) {
        const u32 packed = get_tuple_color(colour);
        set_font_color(ctx_, &packed);
      } else {
        set_font_color(ctx_, nullptr);
      }
      w.i = k;
      return;
    }
    case W::text: return text(w);
    case W::arc: {
      // Two points and two numbers, then an optional closed.
      i32 end = need_number(w, need_number(w, need_point(w, need_point(w, k))));
      w.i = take_word(w, end, {W::closed}) - 1;
      return;
    }
    case W::curve: {
      const i32 end = need_point(w, need_point(w, need_point(w, k)));
      // Three points, and a fourth when present.
      w.i = take_if(w, end, point_q) - 1;
      return;
    }
    case W::spline: {
      const i32 end = take_points(w, k);
      // At least two points; otherwise the error points at the first value after them.
      if (end - k < 2) w.invalid(end);
      w.i = take_word(w, end, {W::closed}) - 1;
      return;
    }
    case W::image: return image(w);
    case W::shadow: return shadow(w);
    case W::clip: return clip(w);
    case W::shape: {
      const Cell block = w.at(k);
      if (type_of(&block) != TYPE_BLOCK) w.invalid(k);
      shape(block);
      w.i = k;
      return;
    }
    case W::rotate:
    case W::scale:
    case W::translate:
    case W::skew:
    case W::transform: return transformation(w, which);
    case W::push: {
      const Cell block = w.at(k);
      if (type_of(&block) != TYPE_BLOCK) w.invalid(k);
      // Runs the block with the same context and the same quiet_sets.
      run(block);
      w.i = k;
      return;
    }
    case W::matrix: return matrix(w);
    case W::reset_matrix:
    // Only the optional target follows; w.i ends on it or stays on the keyword.
    case W::invert_matrix: w.i = take_matrix_target(w, k) - 1; return;
    default: w.invalid(w.i);
  }
}

void Interpreter::pen(Walk& w, bool fill) {
  const i32 k = w.i + 1;
  const Cell v = w.at(k);
  // A missing argument raises at the tail.
  if (!w.has(k)) w.invalid(k);
  if (word_q(v)) {
    switch (const W which = draw_words::of(&v)) {
      case W::linear:
      case W::radial:
      // gradient answers the position after its last value, hence the - 1.
      case W::diamond: w.i = gradient(w, k, which) - 1; return;
      case W::pattern: w.i = pattern_or_bitmap(w, k + 1, false) - 1; return;
      case W::bitmap: w.i = pattern_or_bitmap(w, k + 1, true) - 1; return;
      case W::off:
        // off stores colour 0 with the flag set.
        if (fill) set_fill_color(ctx_, 0, true);
        else set_pen_color(ctx_, 0, true);
        w.i = k;
        return;
      default: break;
    }
  }
  u32 colour = 0;
  // Any other value, a word included, must be a colour or a word holding one.
  if (!colour_at(w, k, &colour)) w.invalid(k);
  if (fill) set_fill_color(ctx_, colour, false);
  else set_pen_color(ctx_, colour, false);
  w.i = k;
}

// Answers the position after the gradient's last value.
i32 Interpreter::gradient(Walk& w, i32 k, W kind) {
  ++k;
  if (point_q(w.at(k))) {
    // With the pen keyword at w.i and the point at w.i + 2, the values at w.i + 3 and w.i + 4 must
    // be integers.
    for (k += 1; k < w.i + 5; ++k) {
      if (!integer_q(w.at(k))) w.invalid(k);
    }
    // Up to three numbers, then stops: floats are skipped in any number and colours counted.
    for (int n = 0; n < 3 && number_q(w.at(k)); ++n) ++k;
    const i32 first_stop = k;
    int colours = 0;
    for (;; ++k) {
      if (float_q(w.at(k))) continue;
      if (!colour_like(w, k)) break;
      ++colours;
    }
    // Fewer than two colours raise at the value before the first stop: fill-pen linear 0x0 0 100
    // red raises at 100.
    if (colours < 2) w.invalid(first_stop - 1);
    return k;
  }
  // Without a point: up to two colours, each optionally followed by a float, then any further
  // colours each with its own optional float.
  for (int round = 0; round < 2; ++round) {
    if (colour_at(w, k, nullptr)) ++k;
    k = take_if(w, k, float_q);
  }
  while (colour_like(w, k)) k = take_if(w, k + 1, float_q);
  // An optional point; radial then needs a number and takes an optional point, linear needs a
  // second point, diamond needs one and takes an optional third.
  if (point_q(w.at(k))) {
    ++k;
    if (kind == W::radial) {
      k = take_if(w, need_number(w, k), point_q);
    } else {
      k = need_point(w, k);
      if (kind == W::diamond) k = take_if(w, k, point_q);
    }
  }
  // An optional pad, repeat or reflect ends it.
  return take_word(w, k, {W::pad, W::repeat, W::reflect});
}

// `pattern` and `bitmap` pens from the value after their word; answers the position after the
// last value taken.
i32 Interpreter::pattern_or_bitmap(Walk& w, i32 k, bool bitmap) {
  // bitmap needs a word holding an image, pattern a point; then up to two points, an optional tile
  // word, and for pattern a required block, which is passed over, not run.
  if (bitmap) {
    if (!w.has(k) || !word_q(w.at(k))) w.invalid(k);
    need_word_valued(w, k, TYPE_IMAGE);
    ++k;
  } else {
    k = need_point(w, k);
  }
  k = take_if(w, take_if(w, k, point_q), point_q);
  k = take_word(w, k, {W::tile, W::flip_x, W::flip_y, W::flip_xy, W::clamp});
  if (bitmap) return k;
  const Cell block = w.at(k);
  if (type_of(&block) != TYPE_BLOCK) w.invalid(k);
  return k + 1;
}

void Interpreter::line(Walk& w) {
  const i32 k = w.i + 1;
  const i32 end = take_points(w, k);
  // Zero points and one point both raise at the first argument.
  if (end == k) w.invalid(k);
  if (end == k + 1) w.invalid(k);
  std::vector<CellPoint> points;
  points.reserve(static_cast<std::size_t>(end - k));
  for (i32 j = k; j < end; ++j) points.push_back(cell_point(w.at(j)));
  draw_polyline(ctx_, points.data(), static_cast<i32>(points.size()));
  w.i = end - 1;
}

// The radius of `circle`: an integer, or a float truncated toward zero.
i32 radius_of(const Cell& v) {
  // A float radius truncates toward zero: 2.7 gives 2.
  return type_of(&v) == TYPE_INTEGER ? static_cast<i32>(v.data2) : truncate(float_::get(&v));
}

void Interpreter::figure(Walk& w, W which) {
  const i32 k = w.i + 1;
  switch (which) {
    case W::box: {
      const i32 end = need_point(w, need_point(w, k));
      draw_box(ctx_, cell_point(w.at(k)), cell_point(w.at(k + 1)));
      // An optional number may follow the two corners; it is taken but not passed to draw_box.
      w.i = take_if(w, end, number_q) - 1;
      return;
    }
    case W::triangle: {
      need_point(w, need_point(w, need_point(w, k)));
      const CellPoint corners[3] = {cell_point(w.at(k)), cell_point(w.at(k + 1)),
                                    cell_point(w.at(k + 2))};
      draw_triangle(ctx_, corners);
      // The three corners end at k + 2, where w.i is left.
      w.i = k + 2;
      return;
    }
    case W::circle: {
      // Centre, a number, then an optional second number; the radius drawn is the last number
      // taken, so circle 5x5 3 4 draws radius 4.
      i32 end = take_if(w, need_number(w, need_point(w, k)), number_q);
      draw_circle(ctx_, cell_point(w.at(k)), radius_of(w.at(end - 1)));
      w.i = end - 1;
      return;
    }
    default:  // ellipse
      need_point(w, need_point(w, k));
      // The two points go to draw_ellipse_in_box as given.
      draw_ellipse_in_box(ctx_, cell_point(w.at(k)), cell_point(w.at(k + 1)));
      w.i = k + 1;
  }
}

void Interpreter::text(Walk& w) {
  const i32 k = w.i + 1;
  need_point(w, k);
  const Cell what = w.at(k + 1);
  const CellPoint at = cell_point(w.at(k));
  // w.i is set before the value is checked, so a string or an object ends on it; anything else
  // raises at it.
  w.i = k + 1;
  if (type_of(&what) == TYPE_STRING) {
    draw_text(ctx_, at, TextSource{&what, {}, {}}, kParaWrap);
    return;
  }
  if (type_of(&what) != TYPE_OBJECT) w.invalid(k + 1);
  // A realised face paints its widget's list; one without a widget the list it would have.
  std::vector<ScreenCell> made;
  // For a face without a widget the cells are built into made, which must outlive draw_text since
  // the span refers to it.
  std::span<const ScreenCell> cells;
  if (const u32 id = face_widget(backend().tree, what)) {
    const Widget* widget = backend().tree.find(id);
    const KindData* kind = backend().kind_data(id);
    // A realised face draws only when its widget is rich text with styled kind data; otherwise
    // nothing is drawn and nothing raises.
    if (widget->kind != WidgetKind::rich_text || kind == nullptr || !kind->styled) return;
    cells = kind->styled_cells;
  } else if (rich_text_cells(what, made)) {
    cells = made;
  } else {
    return;
  }
  const Cell* para = field(what, "para");
  // The face's para object, when present, gives the flags; otherwise the text wraps.
  const u32 flags =
      para != nullptr && type_of(para) == TYPE_OBJECT ? get_para_flags(*para) : kParaWrap;
  draw_text(ctx_, at, TextSource{nullptr, {}, cells}, flags);
}

void Interpreter::image(Walk& w) {
  i32 k = w.i + 1;
  // The image may be given as an image or a word holding one; any number of points follow it.
  need_word_valued(w, k, TYPE_IMAGE);
  k = take_points(w, k + 1);
  const auto ending_word = [&w](i32 j) {
    const Cell v = w.at(j);
    return word_q(v) && (draw_words::is(&v, W::border) || draw_words::is(&v, W::crop));
  };
  const Cell key = w.at(k);
  // An optional key colour: a tuple, or a word holding one; border and crop are tested first
  // because colour_like looks the word up, and a word bound to nothing raises.
  if (type_of(&key) == TYPE_TUPLE || (word_q(key) && !ending_word(k) && colour_like(w, k))) ++k;
  const Cell v = w.at(k);
  // Then either border, or crop with two points.
  if (word_q(v) && draw_words::is(&v, W::border)) {
    ++k;
  } else if (word_q(v) && draw_words::is(&v, W::crop)) {
    k = need_point(w, need_point(w, k + 1));
  }
  w.i = k - 1;
}

void Interpreter::shadow(Walk& w) {
  i32 k = w.i + 1;
  const Cell first = w.at(k);
  // Either the word off, or a pair followed by up to two integers, an optional colour and an
  // optional inset.
  if (word_q(first)) {
    if (!draw_words::is(&first, W::off)) w.invalid(k);
    w.i = k;
    return;
  }
  if (type_of(&first) != TYPE_PAIR) w.invalid(k);
  ++k;
  k = take_if(w, take_if(w, k, integer_q), integer_q);
  // The word `inset` is no colour, so it may follow the offset or the blur at once.
  const Cell colour = w.at(k);
  // inset is tested before colour_at, which would raise for a word whose value is no tuple.
  if (type_of(&colour) == TYPE_TUPLE ||
      (word_q(colour) && !draw_words::is(&colour, W::inset) && colour_at(w, k, nullptr))) {
    ++k;
  }
  w.i = take_word(w, k, {W::inset}) - 1;
}

void Interpreter::clip(Walk& w) {
  i32 k = w.i + 1;
  const Cell first = w.at(k);
  // The region is a shape block, which is only checked, or two points; then an optional mode word
  // and an optional block that runs.
  if (type_of(&first) == TYPE_BLOCK) {
    shape(first);
    ++k;
  } else {
    k = need_point(w, need_point(w, k));
  }
  k = take_word(w, k, {W::replace, W::intersect, W::union_, W::xor_, W::exclude});
  w.i = run_optional_block(w, k);
}

void Interpreter::transformation(Walk& w, W which) {
  // rotate takes a number and an optional point; scale two scales and an optional point; translate
  // a point; skew one or two numbers and an optional point; transform an optional point, a number,
  // two scales and a point. A block that follows runs.
  i32 k = take_matrix_target(w, w.i + 1);
  switch (which) {
    case W::rotate: k = take_if(w, need_number(w, k), point_q); break;
    case W::scale: k = take_if(w, need_scale(w, need_scale(w, k)), point_q); break;
    case W::translate: k = need_point(w, k); break;
    case W::skew: k = take_if(w, take_if(w, need_number(w, k), number_q), point_q); break;
    default:  // transform
      k = take_if(w, k, point_q);
      k = need_point(w, need_scale(w, need_scale(w, need_number(w, k))));
  }
  w.i = run_optional_block(w, k);
}

void Interpreter::matrix(Walk& w) {
  const i32 k = take_matrix_target(w, w.i + 1);
  const Cell block = w.at(k);
  if (type_of(&block) != TYPE_BLOCK) w.invalid(k);
  const Walk numbers(block);
  // The block must hold exactly six numbers from its head on; otherwise the error points at the
  // value before it, the target or the keyword.
  bool six = numbers.tail() - numbers.i == 6;
  for (i32 j = numbers.i; six && j < numbers.tail(); ++j) six = number_q(numbers.at(j));
  if (!six) w.invalid(k - 1);
  w.i = k;
}

// The shape sub-dialect: checked, no effect (beginning and ending a shape do nothing here).
void Interpreter::shape(const Cell& cmds) {
  const Running running(cmds);
  Walk w(cmds);
  for (; w.i < w.tail(); ++w.i) {
    Cell v = w.at(w.i);
    switch (type_of(&v)) {
      // Words and lit-words alike name shape commands; a non-command raises in shape_command.
      case TYPE_WORD:
      case TYPE_LIT_WORD: {
        // shape_command answers the last value taken, so w.i lands there and the loop steps past
        // it.
        w.i = shape_command(w, draw_words::of(&v));
        break;
      }
      case TYPE_SET_WORD: set_here(w, v); break;
      case TYPE_BLOCK: shape(v); break;
      default: w.invalid(w.i);
    }
  }
}

// Answers the position of the command's last value.
i32 Interpreter::shape_command(const Walk& w, W which) {
  const i32 k = w.i + 1;
  // head keeps an error position from falling before the block's first value.
  const i32 head = static_cast<i32>(w.block().data1);
  switch (which) {
    case W::move: return need_point(w, k) - 1;
    case W::line: return take_points(w, need_point(w, k)) - 1;
    case W::hline:
    case W::vline: return need_number(w, k) - 1;
    case W::arc: {
      i32 end = need_number(w, need_number(w, need_number(w, need_point(w, k))));
      // Up to two further words, each sweep or large.
      for (int n = 0; n < 2; ++n) end = take_word(w, end, {W::sweep, W::large});
      return end - 1;
    }
    case W::curve: {
      const i32 end = take_points(w, k);
      // At least three points, raising at the first argument.
      if (end - k < 3) w.invalid(k);
      return end - 1;
    }
    case W::curv:
    case W::qcurve: {
      const i32 end = take_points(w, k);
      // At least two points; with one the error points at the keyword, with none at the value
      // before it, never before the head.
      if (end - k < 2) w.invalid(std::max(end - 2, head));
      return end - 1;
    }
    case W::qcurv: {
      const i32 end = take_points(w, k);
      // With no point the error points at the value before the keyword, or at the head.
      if (end == k) w.invalid(std::max(w.i - 1, head));
      return end - 1;
    }
    // close takes no argument, so w.i stays on it.
    case W::close: return w.i;
    default: w.invalid(w.i);
  }
}

}  // namespace

void draw_begin(DrawContext& ctx) {
  // Sets the pen on in the default colour, with no fill and no font colour.
  ctx.pen = true;
  ctx.pen_color = kDefaultColour;
  ctx.fill = false;
  ctx.font_color = false;
}

void parse_draw(DrawContext& ctx, const Cell& cmds, bool quiet_sets) {
  // A fresh interpreter per call; quiet_sets only chooses how set-words store their positions.
  Interpreter(ctx, quiet_sets).run(cmds);
}

void raise_draw_invalid(const Cell& block, i32 index) {
  // The cycle stack is emptied first, so Running guards unwound afterwards pop nothing.
  cycles::reset();
  if (silent_q()) throw DrawSilenced{};
  // A negative index, from Running, means a block reached itself.
  if (index < 0) fire(ErrorCategory::script, kDrawInfinite, &block);
  if (index < static_cast<i32>(block.data1) + block::length_from_head(&block)) {
    const Cell bad = *block::abs_cell_at(&block, index);
    // A value that is a block over this same series counts as infinite too, since running it would
    // nest the block in itself.
    if (type_of(&bad) == TYPE_BLOCK && bad.data2 == block.data2) {
      fire(ErrorCategory::script, kDrawInfinite, &block);
    }
  }
  Cell at = block;
  // Otherwise the error carries the block positioned at the bad value.
  at.data1 = static_cast<u32>(index);
  fire(ErrorCategory::script, kDrawInvalid, &at);
}

}  // namespace zel::gui
