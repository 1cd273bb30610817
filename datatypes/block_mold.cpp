// block! mold, form, make, to, compare, path access and registration.
#include "datatypes/block_mold.h"

#include "datatypes/action_entries.h"
#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/block_edit.h"
#include "datatypes/block_find.h"
#include "datatypes/block_sort.h"
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "datatypes/string_mold.h"
#include "datatypes/typeset.h"
#include "datatypes/vector.h"
#include "datatypes/word.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/well_known_words.h"
#include "services/lexer_entry.h"

namespace zel::block {

namespace {

// Integer, float and percent values are compared with one another by value in `compare_each`,
// rather than being ordered by type id.
bool number_q(u32 t) { return t == TYPE_INTEGER || t == TYPE_FLOAT || t == TYPE_PERCENT; }
// Relies on the word types having consecutive type ids from `TYPE_WORD` through `TYPE_REFINEMENT`.
bool any_word_q(u32 t) { return t >= TYPE_WORD && t <= TYPE_REFINEMENT; }

// Answers 0 for an empty output string; otherwise reads the last code unit at the series' own unit
// width. `form` uses this to skip the separating space after a line feed, carriage return or tab.
u32 last_char(const Cell* out) {
  const SeriesBuffer* s = memory::series_of(out->data2);
  if (s->tail == s->offset) return 0;
  const u32 unit = memory::unit_of(s);
  return string::get_char(s->tail - unit, unit);
}

// Copies both arguments into locals before raising; a missing second argument reaches `fire` as
// null, not as an empty cell. Never returns.
[[noreturn]] void script(int id, const Cell* a1, const Cell* a2 = nullptr) {
  const Cell x = *a1;
  const Cell y = a2 ? *a2 : Cell{};
  fire(ErrorCategory::script, id, &x, a2 ? &y : nullptr);
}

}  // namespace

namespace {

// The block's cell at index i, and whether the index is past its tail: read anew for each
// value, since molding the one before may have run the collector and moved the buffer.
const Cell* cell_at(const Cell* block, i32 i) {
  // Reads the buffer's offset on every call rather than caching a pointer, so an index stays valid
  // after the buffer moves.
  return arena::as<Cell>(memory::series_of(block->data2)->offset) + i;
}
// The tail is read anew as well, so a block that grew or shrank while a value was molded is walked
// to its current end.
bool past_tail_q(const Cell* block, i32 i) {
  return cell_at(block, i) >= arena::as<Cell>(memory::series_of(block->data2)->tail);
}

// Molds the values most data is made of, integers and short plain strings, straight into `out`
// without a datatype call; answers false, having written nothing, for any other value.
bool mold_direct(const Cell* value, Cell* out, i32& budget) {
  // Integers are charged one budget unit per digit written; strings are charged whatever count
  // `string::mold_plain` reports.
  const u32 type = type_of(value);
  if (type == TYPE_INTEGER) {
    const std::string_view text = integer::digits(integer::get(value));
    string::append_ascii(out, text.data(), static_cast<i32>(text.size()));
    budget -= static_cast<i32>(text.size());
    return true;
  }
  if (type != TYPE_STRING) return false;
  Cell copy = *value;  // reading its head may clamp it
  const i32 written = string::mold_plain(&copy, out);
  // A negative count means the plain writer declined the string, so the caller falls back to the
  // datatype's own mold with the budget untouched.
  if (written < 0) return false;
  budget -= written;
  return true;
}

}  // namespace

// Pushes the block's series on the cycle stack so that a nested mold of the same series is caught
// by `cycles::detect_q`; both returns pop it. The walk starts at the head's distance from the
// buffer's first cell and rereads each cell by index.
i32 mold_each(Cell* block, Cell* out, const MoldArgs& args, i32 budget, i32 level) {
  cycles::push(block->data2);
  bool opened_line = false;
  const i32 head = static_cast<i32>(head_cell(block) - abs_cell_at(block, 0));
  for (i32 i = head; !past_tail_q(block, i); ++i) {
    // With /part, molding stops once the budget is spent. The check comes before each value, so
    // the last value written can overrun the budget.
    if (stack::present_q(args.part) && budget < 1) {
      cycles::pop();
      return budget;
    }
    const bool first = i == head;
    // Unless flat, a value carrying the new-line flag starts a new line. The first value of a
    // bracketed block opens an indented section: the level rises by one, and a closing line break
    // is written after the last value.
    if (!args.flat && (cell_at(block, i)->header & kNewLineFlag)) {
      if (!args.only && first) {
        opened_line = true;
        ++level;
      }
      // With /only, the first value's line break is dropped so the output does not begin with an
      // empty line; its indentation is still written.
      if (!(first && args.only)) {
        string::append_char_to(out, '\n');
        --budget;
      }
      budget = mold::indent(out, level, budget);
    } else if (!first) {
      string::append_char_to(out, ' ');
      --budget;
    }
    // Under /part every value goes through the datatype's mold; otherwise integers and plain
    // strings take the direct path.
    if (!stack::present_q(args.part) && mold_direct(cell_at(block, i), out, budget)) continue;
    Cell* value = stack::push(cell_at(block, i));
    // `args.nested()` gives the settings for inner values, and `level` is passed on so nested
    // blocks indent further.
    budget = actions::mold(value, out, args.nested(), budget, level);
    stack::pop(1);
  }
  cycles::pop();
  // Closes the indented section: the level returns to the caller's, and the line break is charged
  // one unit before the indentation is charged.
  if (opened_line) {
    --level;
    string::append_char_to(out, '\n');
    budget = mold::indent(out, level, budget - 1);
  }
  return budget;
}

// A block already being molded is handled entirely by `cycles::detect_q`, which writes its marker
// and adjusts the budget. /only omits the brackets, and each bracket that is written costs one
// unit.
i32 mold(Cell* block, Cell* out, const MoldArgs& args, i32 budget, i32 level) {
  if (cycles::detect_q(block, out, &budget, true)) return budget;
  if (!args.only) {
    string::append_char_to(out, '[');
    --budget;
  }
  budget = mold_each(block, out, args, budget, level);
  if (!args.only) {
    string::append_char_to(out, ']');
    --budget;
  }
  return budget;
}

// Forms each value through its datatype with no brackets, separated by single spaces. No space
// follows the last value, and none follows output that ends in a line feed, carriage return or
// tab. For example, [a "b^/" c] forms as a, b, a line feed, then c, with no space after the line
// feed.
i32 form(Cell* block, Cell* out, Cell* part, i32 budget) {
  if (cycles::detect_q(block, out, &budget, false)) return budget;
  cycles::push(block->data2);
  const i32 head = static_cast<i32>(head_cell(block) - abs_cell_at(block, 0));
  for (i32 i = head; abs_cell_at(block, i) < tail_cell(block); ++i) {
    if (stack::present_q(part) && budget < 1) break;
    Cell* value = stack::push(abs_cell_at(block, i));
    budget = actions::form(value, out, part, budget);
    stack::pop(1);
    // Leaves the loop before the separator when the next index reaches the tail.
    if (abs_cell_at(block, i + 1) >= tail_cell(block)) break;
    const u32 c = last_char(out);
    if (c != '\n' && c != '\r' && c != '\t') {
      string::append_char_to(out, ' ');
      --budget;
    }
  }
  cycles::pop();
  return budget;
}

namespace {

// The block an object or a map stands for (its body) or a vector's values, pushed.
Cell* body_of(Cell* spec) {
  // Vectors become blocks through `vector::to_block`; objects and maps answer their body through
  // their own reflect action, called with the `body` word.
  Cell* slot = stack::push(spec);
  if (type_of(spec) == TYPE_VECTOR) return vector::to_block(slot, slot);
  return actions::lookup<&ActionRow::reflect>(type_of(spec))(
      slot, words::symbol(words::Symbol::body));
}

// The words naming the types of a typeset, in type-id order, pushed.
Cell* typeset_words(const Cell* typeset) {
  // Walks every type id from 1 to the highest registered one. A type uses its record's name word
  // when that word is set (nonzero type), and otherwise loads a word from the record's name text.
  const Cell set = *typeset;
  Cell* made = push_only_star(4);
  for (u32 t = 1; t <= datatype::highest(); ++t) {
    if (!typeset::has_q(&set, t)) continue;
    const datatype::TypeRecord& r = datatype::record(t);
    const Cell name = type_of(&r.name_word) != 0 ? r.name_word : word::load(r.name);
    append_cell(made, &name);
  }
  return made;
}

// The path step that sets a value after a key: found as find finds it (no /only), the cell
// after it is poked.
Cell* set_after_key(Cell* parent, Cell* element, Cell* value, Cell* path, bool case_) {
  // A missing key raises bad-path-set with the path, or none when there is no path. Otherwise a
  // pushed copy of the parent is positioned at the match, and a poke at position 2 writes the cell
  // just after the key: in [a 1 b 2], setting b pokes the 2.
  const block_find::Match m = block_find::search(parent, element, FindArgs{.case_ = case_});
  if (m.index < 0) {
    const Cell p = path ? *path : constants::none_value;
    script(script_error::bad_path_set, &p, element);
  }
  Cell* found = stack::push(parent);
  found->data1 = static_cast<u32>(m.index);
  Cell index{TYPE_INTEGER, 0, 2, 0};
  return series::poke(found, 2, value, &index);
}

}  // namespace

// An integer or float spec gives an empty block with that capacity, at least 1. A float is checked
// for overflow, then truncated, so 2.9 gives a capacity of 2, and 0 or a negative number gives 1.
// An any-block spec is copied with `copy_cells` and retyped. Objects, maps and vectors give their
// body. Any other spec raises bad-make-arg naming the target type.
Cell* make(Cell* prototype, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  if (t == TYPE_INTEGER || t == TYPE_FLOAT) {
    i32 n;
    if (t == TYPE_INTEGER) {
      n = integer::get(spec);
    } else {
      if (integer::float_overflow_q(spec)) script(script_error::out_of_range, spec);
      n = static_cast<i32>(float_::get(spec));
    }
    make_at(prototype, n < 1 ? 1 : n);
    prototype->header = static_cast<u32>(type);
    return prototype;
  }
  if (any_block_q(t)) {
    Cell* copy = copy_cells(spec, false, false);
    copy->header = static_cast<u32>(type);
    return copy;
  }
  if (t == TYPE_OBJECT || t == TYPE_MAP || t == TYPE_VECTOR) return body_of(spec);
  const Cell type_value = datatype::value(static_cast<u32>(type));
  script(script_error::bad_make_arg, &type_value, spec);
}

// A string is scanned by the lexer into the values it spells, a typeset becomes the words of its
// types, and any other value is wrapped as a one-value block. Every result is retyped to the
// target type.
Cell* to(Cell*, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  Cell* made;
  if (any_block_q(t)) {
    made = copy_cells(spec, false, false);
  } else if (t == TYPE_OBJECT || t == TYPE_MAP || t == TYPE_VECTOR) {
    made = body_of(spec);
  } else if (t == TYPE_STRING) {
    made = stack::push(&constants::none_value);
    lexer::scan_series(made, spec, -1, lexer::ScanOptions{}, nullptr);
  } else if (t == TYPE_TYPESET) {
    made = typeset_words(spec);
  } else {
    made = push_only_star(1);
    append_cell(made, spec);
  }
  made->header = static_cast<u32>(type);
  return made;
}

// Two values on the same series at the same index are equal, and op 9 asks only that. If value1's
// series is already being compared, the result is equal only when value2's series is too, which
// stops recursion through cyclic blocks. Equality ops (op 2 or below, or 10 and above) answer 1 at
// once when the lengths differ.
i32 compare_each(Cell* value1, Cell* value2, i32 op) {
  const bool same = value1->data2 == value2->data2 && value1->data1 == value2->data1;
  if (op == 9) return same ? 0 : -1;
  if (same) return 0;
  if (cycles::find_q(value1->data2)) return cycles::find_q(value2->data2) ? 0 : -1;
  // A head past the tail gives a negative length, which is counted as 0.
  const i32 n1 = length_from_head(value1) < 0 ? 0 : length_from_head(value1);
  const i32 n2 = length_from_head(value2) < 0 ? 0 : length_from_head(value2);
  const bool equality = op <= 2 || op >= 10;
  if (equality && n1 != n2) return 1;
  cycles::push(value1->data2);
  cycles::push(value2->data2);
  const i32 h1 = static_cast<i32>(head_cell(value1) - abs_cell_at(value1, 0));
  const i32 h2 = static_cast<i32>(head_cell(value2) - abs_cell_at(value2, 0));
  i32 r = 0;
  for (i32 i = 0; i < (n1 < n2 ? n1 : n2) && r == 0; ++i) {
    Cell* a = stack::push(abs_cell_at(value1, h1 + i));
    Cell* b = stack::push(abs_cell_at(value2, h2 + i));
    const u32 ta = type_of(a);
    const u32 tb = type_of(b);
    // Values of different types are compared by value only when both are words or both are
    // numbers; otherwise the lower type id sorts first.
    if (ta == tb || (any_word_q(ta) && any_word_q(tb)) || (number_q(ta) && number_q(tb))) {
      r = actions::compare_value(a, b, op);
    } else {
      r = ta < tb ? -1 : 1;
    }
    stack::pop(2);
  }
  cycles::pop_n(2);
  if (r != 0) return r;
  // When every shared position ties, the shorter block is less: [1 2] against [1 2 3] gives -1.
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// Different types give -2, meaning not comparable. The one exception is path! against lit-path!
// under ops 10 and 11, which are compared element by element.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  const u32 t1 = type_of(value1);
  const u32 t2 = type_of(value2);
  if (t1 != t2) {
    const bool literal = (op == 10 || op == 11) && ((t1 == TYPE_PATH && t2 == TYPE_LIT_PATH) ||
                                                    (t1 == TYPE_LIT_PATH && t2 == TYPE_PATH));
    if (!literal) return -2;
  }
  return compare_each(value1, value2, op);
}

// An integer element picks or pokes by position. A word read on anything but hash! uses
// `select_word`. Any set with a non-integer key goes through `set_after_key`. Other reads select
// with /only.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const u32 t = type_of(element);
  if (t == TYPE_INTEGER) {
    if (value == nullptr) return series::pick(parent, integer::get(element), element);
    return series::poke(parent, integer::get(element), value, element);
  }
  if (value == nullptr && t == TYPE_WORD && type_of(parent) != TYPE_HASH) {
    return select_word(parent, element, args.case_);
  }
  if (value != nullptr) return set_after_key(parent, element, value, args.path, args.case_);
  return block_find::select(parent, element, FindArgs{.only = true, .case_ = args.case_});
}

// Registers block! under series!, with the listed actions in their slots; `inherit` supplies the
// rest. Append and insert share `block_edit::insert`.
void init() {
  using datatype::inherit;
  
  datatype::register_(
      TYPE_BLOCK, TYPE_SERIES, "block!",
      datatype::entries({{Slot::make, &make}, {Slot::to, &to}, {Slot::form, &form},
                         {Slot::mold, &mold}, {Slot::eval_path, &eval_path},
                         {Slot::compare, &compare}, {Slot::find, &block_find::find},
                         {Slot::select, &block_find::select}, {Slot::put, &block_find::put},
                         {Slot::sort, &block_sort::sort}, {Slot::append, &block_edit::insert},
                         {Slot::insert, &block_edit::insert}, {Slot::change, &block_edit::change},
                         {Slot::copy, &block_edit::copy}, {Slot::swap, &block_edit::swap},
                         {Slot::take, &block_edit::take}, {Slot::trim, &block_edit::trim}},
                        inherit));
}

}  // namespace zel::block

namespace zel::mold {

// Charges four units per level. Zero or negative levels write nothing and leave the budget
// unchanged.
i32 indent(Cell* out, i32 levels, i32 budget) {
  for (i32 i = 0; i < levels; ++i) string::concatenate_literal(out, "    ");
  return levels > 0 ? budget - 4 * levels : budget;
}

}  // namespace zel::mold
