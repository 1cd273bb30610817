// Building the spec layout of an any-function from its spec block.
#include "evaluator/spec_layout.h"

#include "datatypes/block.h"
#include "datatypes/typeset.h"
#include "evaluator/code_access.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::interpreter {

SpecSymbols spec_symbols{};

// Resolves each name to its canonical id once, so the spec walk compares ids rather than text; it
// must run before any layout is built, since until then each field is 0.
void init_spec_symbols() {
  spec_symbols.local = symbol_table::resolve(symbol_table::make("local", 5));
  spec_symbols.extern_ = symbol_table::resolve(symbol_table::make("extern", 6));
  spec_symbols.return_ = symbol_table::resolve(words::symbol(words::Symbol::return_));
}

namespace {

// Both sides are canonical ids, so any word whose symbol resolves to the same canonical symbol
// matches.
bool is_q(const Cell* word, i32 canonical) {
  return symbol_table::resolve(static_cast<i32>(word->data2)) == canonical;
}

Cell spec_block(const Cell* fn) { return Cell{TYPE_BLOCK, 0, fn->data2, 0}; }

// Appends the typeset of the argument word at index i of the spec.
void add_argument(Cell* layout, Cell* spec, i32 i, i32 n, u32 kind) {
  // The type block is looked for only in the cell right after the word; an empty type block gets
  // the default typeset, the same as no block.
  Cell* next = i + 1 < n ? cell_at(spec, i + 1) : nullptr;
  Cell* ts = next && type_of(next) == TYPE_BLOCK && block::length_from_head(next) > 0
                 ? typeset::make_from_block(layout, next)
                 : typeset::make_default(layout);
  // The kind takes header bits 20-21; ARG_RETURN (3) sets both.
  ts->header |= kind << 20;
}

// The cells from /local at index i (counted) up to the first set-word or the end.
i32 local_cells(Cell* spec, i32 i, i32 n) {
  // The count includes /local itself: with /local at 4 and the first set-word at 8, j stops at 8
  // and the answer is 4.
  i32 j = i + 1;
  while (j < n && type_of(cell_at(spec, j)) != TYPE_SET_WORD) ++j;
  return j - i;
}

void append_integer(Cell* layout, i32 v) {
  const Cell c{TYPE_INTEGER, 0, static_cast<u32>(v), 0};
  block::append_cell(layout, &c);
}

void build(Cell* fn, Cell* layout) {
  const bool native = native_like_q(type_of(fn));
  Cell spec = spec_block(fn);
  CellRoot spec_root(spec);
  const i32 n = block::length_from_head(&spec);
  i32 ordinal = 0;
  i32 locals = -1;
  // The walk ends at /local, since locals becomes 0 or more there, so cells after it, set-words
  // included, are neither checked nor added.
  for (i32 i = 0; i < n && locals < 0; ++i) {
    const Cell c = *cell_at(&spec, i);
    switch (type_of(&c)) {
      case TYPE_WORD: add_argument(layout, &spec, i, n, ARG_EVALUATED); break;
      case TYPE_GET_WORD: add_argument(layout, &spec, i, n, ARG_GET); break;
      case TYPE_LIT_WORD: add_argument(layout, &spec, i, n, ARG_LIT); break;
      case TYPE_REFINEMENT:
        if (is_q(&c, spec_symbols.local)) {
          locals = local_cells(&spec, i, n);
        } else {
          Cell* r = block::append_cell(layout, &c);
          ++ordinal;
          // Only natives and actions record the ordinal (1, 2 ...); other functions keep the
          // refinement's payload 3 as copied.
          if (native) r->data3 = static_cast<u32>(ordinal);
        }
        break;
      case TYPE_SET_WORD:
        if (!is_q(&c, spec_symbols.return_)) {
          fire(ErrorCategory::script, script_error::bad_func_def, &c);
        }
        add_argument(layout, &spec, i, n, ARG_RETURN);
        break;
      default: break;
    }
  }
  // The locals integer goes first because plan_of takes the first integer! after the arguments as
  // the locals count.
  if (locals >= 0) append_integer(layout, locals);
  if (native && ordinal > 0) append_integer(layout, ordinal);
}

bool return_q(const Cell* c) { return type_of(c) == TYPE_TYPESET && arg_kind(c) == ARG_RETURN; }

// The plan of a built layout (see the header). Natives and actions push nothing for their
// refinements, so only the entries before the first refinement matter for them.
u32 plan_of(const Cell* layout, bool native) {
  const i32 n = tail_index(layout);
  i32 arity = 0;
  while (arity < n) {
    const Cell* c = cell_at(layout, arity);
    if (type_of(c) != TYPE_TYPESET || arg_kind(c) == ARG_RETURN) break;
    ++arity;
  }
  i32 locals = 0;
  // The arity must fit in plan bits 0-7, so more than 255 arguments turn the direct path off.
  bool direct = arity <= 0xFF;
  for (i32 i = arity; i < n && direct; ++i) {
    const Cell* c = cell_at(layout, i);
    const u32 t = type_of(c);
    if (t == TYPE_REFINEMENT) {
      direct = native;
      break;
    }
    if (t == TYPE_INTEGER) {
      locals = static_cast<i32>(c->data2);
      break;
    }
    // A typeset after the arguments keeps the plan direct only as the return type: in `[a return:
    // [integer!] b]` the arity is 1 and b's typeset makes direct false.
    direct = return_q(c);
  }
  // For natives the integer found may be their refinement count, and they have no locals.
  if (native) locals = 0;
  if (locals > 0xFF) direct = false;
  // Arity 2 with 3 locals gives 0x80000302, plus kPlanDirect when direct.
  u32 plan = kPlanPresent | static_cast<u32>(arity & 0xFF) | static_cast<u32>(locals & 0xFF) << 8;
  if (direct) plan |= kPlanDirect;
  return plan;
}

}  // namespace

Cell* build_spec_layout(const Cell* fn) {
  // The value is copied and rooted so it stays reachable while building allocates.
  Cell f = *fn;
  CellRoot fn_root(f);
  Cell* layout = block::push_only_star(8);
  build(&f, layout);
  layout->data3 = plan_of(layout, native_like_q(type_of(&f)));
  // The more-block cell is fetched only after building, as more_cell gives a temporary address.
  Cell* slot = more_cell(&f, 1);
  *slot = *layout;
  stack::pop(1);
  return slot;
}

const Cell* argument_word(const Cell* fn, i32 n) {
  Cell spec = spec_block(fn);
  const i32 length = block::length_from_head(&spec);
  for (i32 i = 0; i < length; ++i) {
    const Cell* c = cell_at(&spec, i);
    const u32 t = type_of(c);
    if (t != TYPE_WORD && t != TYPE_GET_WORD && t != TYPE_LIT_WORD && t != TYPE_REFINEMENT) {
      continue;
    }
    // n counts down over the matching cells, so n = 0 answers the first; refinements, /local
    // included, are counted.
    if (n-- == 0) return c;
  }
  return nullptr;
}

}  // namespace zel::interpreter
