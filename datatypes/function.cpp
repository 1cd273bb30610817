// Function values: spec checking, making, collecting the locals of `function`, and the actions.
#include "datatypes/function.h"

#include <string_view>

#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::function {

namespace {

using words::Symbol;

bool is(const Cell* c, Symbol s) {
  return symbol_table::resolve(static_cast<i32>(c->data2)) == words::symbol(s);
}

// Compares the text of the resolved symbol with a C string, by length and bytes.
bool is_name(const Cell* c, const char* name) {
  i32 length = 0;
  const char* n = symbol_table::name(symbol_table::resolve(static_cast<i32>(c->data2)), &length);
  return std::string_view(n, static_cast<std::size_t>(length)) == name;
}

// The word kinds a spec may use for an argument: plain words, lit-words and get-words.
bool arg_word(u32 t) { return t == TYPE_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD; }

// Raises script bad-func-def with a copy of the whole spec.
[[noreturn]] void refuse(const Cell* spec) {
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_func_def, &s);
}

// Each element a datatype!, a typeset!, or a word holding one of those or a word.
void check_type_block(const Cell* types) {
  Cell t = *types;
  CellRoot keep(t);
  for (i32 i = 0, n = block::length_from_head(&t); i < n; ++i) {
    const Cell e = *(block::head_cell(&t) + i);
    u32 kind = type_of(&e);
    // A word is looked up: word::get pushes its value, which is popped right after, and the type
    // of that value is checked instead. A word whose value is a word passes without being followed
    // further.
    if (kind == TYPE_WORD) {
      kind = type_of(word::get(&e));
      stack::pop(1);
    }
    if (kind != TYPE_DATATYPE && kind != TYPE_TYPESET && kind != TYPE_WORD) {
      fire(ErrorCategory::script, script_error::invalid_type_spec, &e);
    }
  }
}

// Pairwise scan: two argument words or refinements with the same resolved symbol raise dup-vars
// naming the later one, so /a and a clash. Set-words and other values are skipped.
void check_duplicates(const Cell* v, i32 n) {
  for (i32 i = 0; i < n; ++i) {
    if (!arg_word(type_of(v + i)) && type_of(v + i) != TYPE_REFINEMENT) continue;
    const i32 s = symbol_table::resolve(static_cast<i32>(v[i].data2));
    for (i32 j = i + 1; j < n; ++j) {
      const u32 t = type_of(v + j);
      if ((arg_word(t) || t == TYPE_REFINEMENT) &&
          symbol_table::resolve(static_cast<i32>(v[j].data2)) == s) {
        const Cell d = v[j];
        fire(ErrorCategory::script, script_error::dup_vars, &d);
      }
    }
  }
}

Cell refinement_local() {
  return Cell{TYPE_REFINEMENT, 0, static_cast<u32>(symbol_table::make("local", 5)), kNoWordIndex};
}

Cell block_on(addr_t node) { return Cell{TYPE_BLOCK, 0, node, 0}; }

// Pushes `series`. When its index is past the head, the pushed cell is replaced by a copy of the
// cells from that index, and the copy's own stack cell is popped, leaving one new stack cell. At
// index 0 the original series is shared.
Cell* head_copy(const Cell* series) {
  Cell* c = stack::push(series);
  block::head_cell(c);  // a head past the tail moves to the tail
  if (c->data1 > 0) {
    Cell* copy = block::copy_cells(c, false, false);
    *c = *copy;
    stack::pop(1);
  }
  return c;
}

}  // namespace

// Addresses cell i of the more-block (payload word 3) directly in the arena; i is not checked
// against MORE_CELLS.
Cell* more(const Cell* fn, i32 i) {
  return arena::as<Cell>(memory::series_of(fn->data3)->offset) + i;
}

// Checks a function spec and answers its trace flags. The accepted order is: an optional leading
// block of words (trace and no-trace set flags, other words are accepted), then arguments and
// refinements, then at most one return: with its types, then /local. Strings may appear between
// these.
u32 validate(const Cell* spec) {
  Cell s = *spec;
  CellRoot keep(s);
  const i32 n = block::length_from_head(&s);
  u32 flags = 0;
  i32 i = 0;
  const auto at = [&](i32 k) { return block::head_cell(&s) + k; };
  if (n > 0 && type_of(at(0)) == TYPE_BLOCK) {
    Cell attributes = *at(0);
    for (i32 k = 0, m = block::length_from_head(&attributes); k < m; ++k) {
      const Cell* a = block::head_cell(&attributes) + k;
      if (type_of(a) != TYPE_WORD) refuse(&s);
      if (is(a, Symbol::trace)) flags |= kTrace;
      else if (is(a, Symbol::no_trace)) flags |= kNoTrace;
    }
    i = 1;
  }
  bool local = false;
  bool returns = false;
  for (; i < n; ++i) {
    const u32 t = type_of(at(i));
    const u32 next = i + 1 < n ? type_of(at(i + 1)) : 0;
    if (arg_word(t)) {
      // After /local only plain words may follow. After return: no argument word may follow until
      // /local.
      if ((local && t != TYPE_WORD) || (returns && !local)) refuse(&s);
      // A type block after an argument is checked and skipped. A string followed by a block is
      // refused, so doc text cannot sit between an argument and its types.
      if (next == TYPE_BLOCK) {
        const Cell types = *at(i + 1);
        check_type_block(&types);
        ++i;
      } else if (next == TYPE_STRING && i + 2 < n && type_of(at(i + 2)) == TYPE_BLOCK) {
        refuse(&s);
      }
    } else if (t == TYPE_SET_WORD) {
      // return: must be spelled return, come only once and before /local, and be followed by its
      // type block; after that block only a refinement, a string or the end may follow.
      if (returns || local || !is(at(i), Symbol::return_) || next != TYPE_BLOCK) refuse(&s);
      const u32 after = i + 2 < n ? type_of(at(i + 2)) : 0;
      if (after != 0 && after != TYPE_REFINEMENT && after != TYPE_STRING) refuse(&s);
      returns = true;
      ++i;
    } else if (t == TYPE_REFINEMENT) {
      // /local is allowed anywhere, but any other refinement after /local or return: is refused. A
      // block right after a refinement is refused.
      if (is_name(at(i), "local")) local = true;
      else if (local || returns) refuse(&s);
      if (next != 0 && !arg_word(next) && next != TYPE_REFINEMENT && next != TYPE_SET_WORD &&
          next != TYPE_STRING) {
        refuse(&s);
      }
    } else if (t != TYPE_STRING) {
      refuse(&s);
    }
  }
  // Duplicates are checked over every top-level cell; the attribute block is skipped because it is
  // not a word.
  check_duplicates(block::head_cell(&s), n);
  return flags;
}

// Finds the first /local from index head and counts it plus every plain word after it, including
// words after a later refinement. Example: [a /local x y] gives 3, which matches the slots
// push_locals fills. Without /local it answers -1 when require_local is set, else 0.
i32 count_args(addr_t spec, i32 head, bool require_local) {
  const Cell s = block_on(spec);
  const Cell* v = block::abs_cell_at(&s, 0);
  const i32 n = block::length_from_head(&s);
  for (i32 i = head; i < n; ++i) {
    if (type_of(v + i) != TYPE_REFINEMENT || !is_name(v + i, "local")) continue;
    i32 count = 1;
    for (i32 j = i + 1; j < n; ++j) {
      if (type_of(v + j) == TYPE_WORD) ++count;
    }
    return count;
  }
  return require_local ? -1 : 0;
}

// The first slot (for /local) gets false and the rest get none. An n of 0 still pushes the false.
void push_locals(i32 n) {
  stack::push(&constants::false_value);
  for (i32 i = 1; i < n; ++i) stack::push(&constants::none_value);
}

// Builds a function! and leaves it as one new top stack cell. The spec is taken from its head and
// the body is deep-copied; when no context is given, one is made from the spec and the body copy
// is bound to it. A context that is passed in is used as is, without binding.
Cell* push(const Cell* spec, const Cell* body, addr_t context, i32 code, i32 aux, u32 flags) {
  NodeRoot keep_context(context);
  Cell* s = head_copy(spec);
  Cell* b = body ? stack::push(body) : nullptr;
  if (b) block::head_cell(b);
  const bool made_here = context == 0;
  if (made_here) context = context::make_from_spec(s, true, false, context::FUNCTION);
  // The context's owner cell gets a copy of the function before the more-block is filled; both
  // copies hold the same more-block node, so compare treats them as the same function.
  const addr_t more_node = memory::alloc_cells(MORE_CELLS);
  Cell* fn = stack::alloc_slot();
  *fn = Cell{TYPE_FUNCTION | flags, context, s->data2, more_node};
  *context::owner(context) = *fn;
  Cell body_copy = constants::none_value;
  if (b) body_copy = *block::copy_cells(b, true, true);
  // A code or aux of 0 is stored as unset, so 0 itself can never be recorded.
  const Cell cells[MORE_CELLS] = {
      body_copy, constants::unset_value,
      code ? Cell{TYPE_INTEGER, 0, static_cast<u32>(code), 0} : constants::unset_value,
      constants::unset_value,
      aux ? Cell{TYPE_INTEGER, 0, static_cast<u32>(aux), 0} : constants::unset_value};
  // Appended in this order so that each cell lands at its More index.
  for (const Cell& c : cells) *series::alloc_tail_cell(memory::buffer_of(fn->data3)) = c;
  if (made_here && b) {
    // Binding a copy of the body cell binds the series stored in the more-block.
    Cell bound = *more(fn, BODY);
    context::bind(&bound, context, false);
  }
  const Cell result = *fn;
  // Pops everything pushed since the spec copy, including the slot, then pushes the function once
  // more.
  stack::pop(static_cast<i32>(stack::record.top - s));
  return stack::push(&result);
}

namespace {

bool listed(Cell* list, const Cell* w) {
  const i32 s = symbol_table::resolve(static_cast<i32>(w->data2));
  for (i32 i = 0, n = block::length_from_head(list); i < n; ++i) {
    const Cell* c = block::head_cell(list) + i;
    if (type_of(c) == TYPE_WORD && symbol_table::resolve(static_cast<i32>(c->data2)) == s) {
      return true;
    }
  }
  return false;
}

// Turns any word kind into a plain word and adds it to both lists, once. Because ignore starts as
// the spec, arguments and words collected earlier are skipped.
void collect(Cell* collected, Cell* ignore, const Cell* value) {
  Cell w = *value;
  w.header = TYPE_WORD;
  if (listed(ignore, &w)) return;
  block::append_cell(collected, &w);
  block::append_cell(ignore, &w);
}

void collect_words_of(Cell* collected, Cell* ignore, const Cell* words_block) {
  Cell b = *words_block;
  CellRoot keep(b);
  for (i32 i = 0; i < block::length_from_head(&b); ++i) {
    const Cell c = *(block::head_cell(&b) + i);
    if (arg_word(type_of(&c))) collect(collected, ignore, &c);
  }
}

// Walks the body depth first. Set-words become locals. After foreach or remove-each, a block
// contributes its words and a word or set-word contributes itself; after repeat, only a word or
// set-word counts. Example: [x: 1 foreach [a b] s [y: a]] collects x, a, b, y.
void walk_body(Cell* collected, Cell* ignore, const Cell* body) {
  Cell b = *body;
  CellRoot keep(b);
  for (i32 i = 0; i < block::length_from_head(&b); ++i) {
    const Cell c = *(block::head_cell(&b) + i);
    const u32 t = type_of(&c);
    const bool more_values = i + 1 < block::length_from_head(&b);
    const Cell next = more_values ? *(block::head_cell(&b) + i + 1) : constants::none_value;
    if (t == TYPE_SET_WORD) {
      collect(collected, ignore, &c);
    } else if (t == TYPE_WORD && more_values) {
      const bool each = is(&c, Symbol::foreach) || is(&c, Symbol::remove_each);
      if (each && type_of(&next) == TYPE_BLOCK) {
        collect_words_of(collected, ignore, &next);
      } else if ((each || is(&c, Symbol::repeat)) &&
                 (type_of(&next) == TYPE_WORD || type_of(&next) == TYPE_SET_WORD)) {
        collect(collected, ignore, &next);
      }
    } else if (t == TYPE_BLOCK || t == TYPE_PAREN) {
      walk_body(collected, ignore, &c);
    }
  }
}

}  // namespace

// Adds the words a `function` body sets to the spec after /local, appending /local when it is
// missing, and answers the collected block, which stays on the stack while the ignore copy is
// popped. The /extern refinement and everything after it are cut from the spec, but they stay in
// ignore, so extern words are never collected; a /local after the extern words adds its words to
// collected directly.
Cell* collect_locals(Cell* spec, Cell* body) {
  Cell* collected = block::push_only_star(8);
  Cell* ignore = block::copy_cells(spec, false, false);
  i32 extern_at = -1;
  const i32 n = block::length_from_head(spec);
  for (i32 i = 0; i < n && extern_at < 0; ++i) {
    const Cell* c = block::head_cell(spec) + i;
    // Only the first word spelled extern counts; if it is not a refinement the search stops
    // without effect.
    if (word::any_word_q(type_of(c)) && is_name(c, "extern")) {
      if (type_of(c) != TYPE_REFINEMENT) break;
      extern_at = i;
    }
  }
  if (extern_at >= 0) {
    i32 i = extern_at + 1;
    while (i < n && type_of(block::head_cell(spec) + i) == TYPE_WORD) ++i;
    if (i < n && type_of(block::head_cell(spec) + i) == TYPE_REFINEMENT &&
        is_name(block::head_cell(spec) + i, "local")) {
      for (++i; i < n; ++i) {
        const Cell c = *(block::head_cell(spec) + i);
        if (type_of(&c) == TYPE_WORD) block::append_cell(collected, &c);
      }
    }
    block::set_length(spec, static_cast<i32>(spec->data1) + extern_at);
  }
  // Set-words, lit-words, get-words and refinements in ignore become plain words so they match
  // body words, which also keeps return, local and extern from being collected. With /extern, any
  // value other than a word, block or string raises bad-func-extern.
  for (i32 i = 0, m = block::length_from_head(ignore); i < m; ++i) {
    Cell* c = block::head_cell(ignore) + i;
    const u32 t = type_of(c);
    if (t == TYPE_SET_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD || t == TYPE_REFINEMENT) {
      cell::set_type(c, TYPE_WORD);
    } else if (extern_at >= 0 && t != TYPE_WORD && t != TYPE_BLOCK && t != TYPE_STRING) {
      const Cell bad = *c;
      fire(ErrorCategory::script, script_error::bad_func_extern, &bad);
    }
  }
  walk_body(collected, ignore, body);
  // A collected word spelled local is never appended.
  if (block::length_from_head(collected) > 0) {
    if (count_args(spec->data2, static_cast<i32>(spec->data1), true) < 0) {
      const Cell local = refinement_local();
      block::append_cell(spec, &local);
    }
    for (i32 i = 0, m = block::length_from_head(collected); i < m; ++i) {
      const Cell c = *(block::head_cell(collected) + i);
      if (!is_name(&c, "local")) block::append_cell(spec, &c);
    }
  }
  stack::pop(1);
  return collected;
}

// Expects [spec body] with both as blocks, otherwise it raises bad-func-def with the argument;
// extra values after the two are ignored.
Cell* make(Cell*, Cell* spec, i32) {
  const u32 t = type_of(spec);
  if (t != TYPE_BLOCK || block::length_from_head(spec) < 2 ||
      type_of(block::head_cell(spec)) != TYPE_BLOCK ||
      type_of(block::head_cell(spec) + 1) != TYPE_BLOCK) {
    refuse(spec);
  }
  const Cell fn_spec = *block::head_cell(spec);
  const Cell body = *(block::head_cell(spec) + 1);
  Cell keep_spec = fn_spec;
  Cell keep_body = body;
  CellRoot r1(keep_spec), r2(keep_body);
  const u32 flags = validate(&keep_spec);
  return push(&keep_spec, &keep_body, 0, 0, 0, flags);
}

// spec answers a block at index 0 on the spec node, body answers the stored body cell (none when
// there is no body), and words answers a new block of the context's words as plain words. Any
// other field raises internal not-done.
Cell* reflect(Cell* value, i32 field) {
  const i32 f = symbol_table::resolve(field);
  if (f == words::symbol(Symbol::spec)) {
    *value = block_on(value->data2);
  } else if (f == words::symbol(Symbol::body)) {
    *value = *more(value, BODY);
  } else if (f == words::symbol(Symbol::words)) {
    const addr_t context = value->data1;
    const i32 n = context::word_count(context);
    Cell* b = block::push_only_star(n);
    for (i32 i = 0; i < n; ++i) {
      Cell w = *context::get_word_at(context, i);
      w.header = TYPE_WORD;
      block::append_cell(b, &w);
    }
    *value = *b;
    stack::pop(1);
  } else {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  return value;
}

// Appends fixed text and charges its 10 characters to the budget.
i32 form(Cell*, Cell* out, Cell*, i32 budget) {
  string::concatenate_literal(out, "?function?");
  return budget - 10;
}

// Molds as func, then the spec from index 0, then the body block, or " none" when there is no
// body. The literal texts are charged here, and the rest by block::mold.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  Cell fn = *value;
  CellRoot keep(fn);
  string::concatenate_literal(out, "func ");
  budget -= 5;
  Cell spec = block_on(fn.data2);
  budget = block::mold(&spec, out, args.nested(), budget, indent);
  Cell body = *more(&fn, BODY);
  if (type_of(&body) == TYPE_BLOCK) {
    budget = block::mold(&body, out, args.nested(), budget, indent);
  } else {
    string::concatenate_literal(out, " none");
    budget -= 5;
  }
  return budget;
}

// Different types answer -2. For ops 0, 1, 2, 7, 8, 9 and 12, functions are ordered by their
// more-block node, so two values are equal exactly when they share it; other ops answer -2.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != type_of(value1)) return -2;
  switch (op) {
    case 0: case 1: case 2: case 7: case 8: case 9: case 12: {
      const i32 a = static_cast<i32>(value1->data3);
      const i32 b = static_cast<i32>(value2->data3);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default:
      return -2;
  }
}

// Registers function! with make, reflect, form, mold and compare; the other slots take
// datatype::absent.
void init() {
  datatype::register_(TYPE_FUNCTION, TYPE_CONTEXT, "function!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::reflect, &reflect},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::compare, &compare}},
                                        datatype::absent));
}

}  // namespace zel::function
