// apply: calls a function with its arguments taken from a block, one expression per argument.
// Without /all the block gives the required arguments; the refinements come from the path that
// named the function (a get-word element stands for its value's truth) and from refinement!
// values in the block after the required arguments, each followed by its own arguments. With
// /all the block gives every argument and refinement in spec order, each refinement as a
// logic! truth, the missing tail completed with false (refinements) and none (arguments). With
// /safer every argument is exactly one value of the block (a word gives its value, nothing is
// called), and the arguments of an inactive refinement are stepped over without evaluation.
#include <vector>
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/native.h"
#include "datatypes/natives.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "evaluator/compiled_support.h"
#include "evaluator/interpreter.h"
#include "evaluator/spec_layout.h"
#include "evaluator/truth.h"
#include "evaluator/value_natives.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

constexpr i32 kMaxRefinements = 16;

bool function_q(u32 t) {
  return t == TYPE_FUNCTION || t == TYPE_NATIVE || t == TYPE_ACTION || t == TYPE_OP ||
         t == TYPE_ROUTINE;
}

// The arguments' source and the call being filled.
struct Apply {
  Cell* code;   // the argument block (a stack cell)
  i32 pos;
  i32 end;
  Cell* fn;     // the function (a stack cell)
  Cell* name;   // the word naming the call (a stack cell)
  Cell* layout; // the spec layout (a stack cell)
  bool native;
  bool all;
  bool safer;
  i32 refinements[kMaxRefinements];

  bool more_q() const { return pos < end; }
  Cell* layout_at(i32 i) const { return block::abs_cell_at(layout, i); }
  i32 layout_length() const { return block::length_from_head(layout); }
};

// /safer: the next single value of the block, a word giving its value without a call.
void push_one(Apply& a) {
  const Cell value = *block::abs_cell_at(a.code, a.pos++);
  if (type_of(&value) == TYPE_WORD) {
    const Cell* v = interpreter::word_value(&value);
    if (type_of(v) == TYPE_UNSET) fire(ErrorCategory::script, script_error::no_value, &value);
    stack::push(v);
    return;
  }
  Cell* one = block::push_only_star(1);
  block::append_cell(one, &value);
  Cell code = *one;
  CellRoot code_root(code);
  stack::pop(1);
  interpreter::eval_expression(&code, 0, 1, true, true, true);
}

i32 slot_of(const Apply& a, i32 r);

// The spec word of layout entry r.
Cell argument_word(const Apply& a, i32 r) {
  const Cell* w = interpreter::argument_word(a.fn, slot_of(a, r));
  return w ? *w : constants::none_value;
}

// Pushes the argument of layout entry r: an evaluated expression; when the block is spent,
// `fill` with /all, else the error no-arg.
bool next_value(Apply& a, const Cell* fill, i32 r) {
  if (!a.more_q()) {
    if (!a.all) {
      const Cell w = argument_word(a, r);
      fire(ErrorCategory::script, script_error::no_arg, a.name, &w);
    }
    stack::push(fill);
    return true;
  }
  if (a.safer) {
    push_one(a);
    return true;
  }
  a.pos = interpreter::eval_next(a.code, a.pos, a.end, true);
  return !interpreter::exiting();
}

void check(const Apply& a, const Cell* typeset, i32 r) {
  const Cell* v = stack::get_top();
  if (type_of(typeset) != TYPE_TYPESET || typeset::has_q(typeset, type_of(v))) return;
  const Cell type{TYPE_DATATYPE, type_of(v), 0, 0};
  const Cell w = argument_word(a, r);
  fire(ErrorCategory::script, script_error::expect_arg, a.name, &type, &w);
}

// The required arguments (layout entries before the first refinement); answers the layout
// index of the first refinement.
i32 fetch_required(Apply& a) {
  const i32 n = a.layout_length();
  for (i32 i = 0; i < n; ++i) {
    const Cell ts = *a.layout_at(i);
    if (type_of(&ts) != TYPE_TYPESET) return i;
    if (interpreter::arg_kind(&ts) == interpreter::ARG_RETURN) continue;
    if (!next_value(a, &constants::none_value, i)) return -1;
    check(a, &ts, i);
  }
  return n;
}

// The frame slot of layout entry r (arguments and refinements count, `return:` does not).
i32 slot_of(const Apply& a, i32 r) {
  i32 slot = 0;
  for (i32 i = 0; i < r; ++i) {
    const Cell* c = a.layout_at(i);
    if (type_of(c) == TYPE_REFINEMENT) ++slot;
    else if (type_of(c) == TYPE_TYPESET && interpreter::arg_kind(c) != interpreter::ARG_RETURN) {
      ++slot;
    }
  }
  return slot;
}

// Function frames hold every refinement's slots in spec order: a false flag, then none for
// each of its arguments; apply fills them afterwards.
void lay_out_refinements(const Apply& a, i32 first) {
  for (i32 i = first; i < a.layout_length(); ++i) {
    const Cell* c = a.layout_at(i);
    if (type_of(c) == TYPE_REFINEMENT) stack::push(&constants::false_value);
    else if (type_of(c) == TYPE_TYPESET && interpreter::arg_kind(c) != interpreter::ARG_RETURN) {
      stack::push(&constants::none_value);
    }
  }
}

// Refinement at layout index r: its arguments (stepped over when inactive under /safer).
// Natives get the index of the first argument cell; functions get their flag and slots set.
bool fetch_refinement(Apply& a, i32 r, bool active) {
  i32 slot = a.native ? -1 : slot_of(a, r);
  if (slot >= 0) stack::argument(slot)->data1 = active ? 1 : 0;
  if (a.native && active) {
    const i32 ordinal = static_cast<i32>(a.layout_at(r)->data3);
    if (ordinal >= 1 && ordinal <= kMaxRefinements) {
      a.refinements[ordinal - 1] = static_cast<i32>(stack::record.top - stack::arguments());
    }
  }
  for (i32 i = r + 1; i < a.layout_length(); ++i) {
    const Cell ts = *a.layout_at(i);
    if (type_of(&ts) != TYPE_TYPESET) break;
    if (interpreter::arg_kind(&ts) == interpreter::ARG_RETURN) continue;
    if (slot >= 0) ++slot;
    if (!active && a.safer) {
      if (a.more_q()) ++a.pos;
      continue;
    }
    if (!next_value(a, &constants::none_value, i)) return false;
    if (active) check(a, &ts, i);
    if (active && slot >= 0) *stack::argument(slot) = *stack::get_top();
    if (!active || slot >= 0) stack::pop(1);
  }
  return true;
}

// /all: the refinement's truth, which must be a logic! value.
bool truth_from_block(Apply& a, i32 r) {
  if (!next_value(a, &constants::false_value, r)) return false;
  const Cell* v = stack::get_top();
  if (type_of(v) != TYPE_LOGIC) {
    const Cell type{TYPE_DATATYPE, type_of(v), 0, 0};
    Cell word = *a.layout_at(r);
    word.header = TYPE_WORD;
    fire(ErrorCategory::script, script_error::expect_arg, a.name, &type, &word);
  }
  const bool t = v->data1 != 0;
  stack::pop(1);
  return t;
}

i32 find_refinement(const Apply& a, const Cell* element) {
  const i32 wanted = symbol_table::resolve(static_cast<i32>(element->data2));
  for (i32 i = 0; i < a.layout_length(); ++i) {
    const Cell* c = a.layout_at(i);
    if (type_of(c) == TYPE_REFINEMENT &&
        symbol_table::resolve(static_cast<i32>(c->data2)) == wanted) {
      return i;
    }
  }
  fire(ErrorCategory::script, script_error::no_refine, a.name, element);
}

// /all: every refinement in spec order with its truth from the block.
bool fetch_all(Apply& a, i32 first) {
  for (i32 i = first; i < a.layout_length(); ++i) {
    if (type_of(a.layout_at(i)) != TYPE_REFINEMENT) continue;
    bool active = false;
    if (a.more_q()) {
      active = truth_from_block(a, i);
      if (interpreter::exiting()) return false;
    }
    if (!fetch_refinement(a, i, active)) return false;
  }
  return true;
}

// The truth a path element gives its refinement: a get-word's value, true for the others.
bool element_truth(const Apply& a, const Cell* element) {
  const u32 t = type_of(element);
  if (t == TYPE_WORD || t == TYPE_REFINEMENT) return true;
  if (t != TYPE_GET_WORD) fire(ErrorCategory::script, script_error::bad_refine, element);
  Cell word = *element;
  word.header = TYPE_WORD;
  const Cell* v = interpreter::word_value(&word);
  if (type_of(v) == TYPE_UNSET) fire(ErrorCategory::script, script_error::no_value, &word);
  (void)a;
  return true_q(v);
}

// Uses the refinement `element` names; a second use raises dup-refine.
bool use_refinement(Apply& a, const Cell* element, bool active, char* used, const Cell* where) {
  const i32 r = find_refinement(a, element);
  if (used[r]) fire(ErrorCategory::script, script_error::dup_refine, where);
  used[r] = 1;
  return fetch_refinement(a, r, active);
}

bool has_refinements(const Apply& a) {
  for (i32 i = 0; i < a.layout_length(); ++i) {
    if (type_of(a.layout_at(i)) == TYPE_REFINEMENT) return true;
  }
  return false;
}

// Without /all: the path's refinements in path order, then refinement! values of the block,
// each followed by its arguments. For a function without refinements the rest of the block is
// left alone.
bool fetch_named(Apply& a, const Cell* path) {
  std::vector<char> used(static_cast<size_t>(a.layout_length()), 0);
  if (path) {
    const i32 head = static_cast<i32>(path->data1);
    for (i32 e = head + 1; e < head + block::length_from_head(path); ++e) {
      const Cell element = *block::abs_cell_at(path, e);
      const bool active = element_truth(a, &element);
      Cell name = element;
      if (type_of(&name) == TYPE_GET_WORD) name.header = TYPE_WORD;
      if (!use_refinement(a, &name, active, used.data(), path)) return false;
    }
  }
  if (!has_refinements(a)) return true;
  while (a.more_q()) {
    const Cell value = *block::abs_cell_at(a.code, a.pos);
    if (type_of(&value) != TYPE_REFINEMENT) {
      fire(ErrorCategory::script, script_error::bad_refine, &value);
    }
    ++a.pos;
    if (!use_refinement(a, &value, true, used.data(), &value)) return false;
  }
  return true;
}

void push_locals(const Apply& a) {
  const i32 n = a.layout_length();
  if (n == 0) return;
  const Cell* last = a.layout_at(n - 1);
  if (type_of(last) != TYPE_INTEGER) return;
  stack::push(&constants::false_value);
  for (i32 i = 1; i < static_cast<i32>(last->data2); ++i) stack::push(&constants::none_value);
}

void call(Apply& a) {
  switch (type_of(a.fn)) {
    case TYPE_NATIVE: entry(static_cast<i32>(a.fn->data1))(false, a.refinements); break;
    case TYPE_ACTION: actions::call_entry(static_cast<i32>(a.fn->data1), a.refinements); break;
    case TYPE_FUNCTION:
      push_locals(a);
      interpreter::call_function(a.fn, 0, a.name, 0);
      break;
    default: interpreter::call_routine(a.fn); break;
  }
}

// The function and the word naming the call, from the func argument.
void resolve(Cell* func, Cell* fn, Cell* name, const Cell** path) {
  const u32 t = type_of(func);
  *path = nullptr;
  if (function_q(t)) {
    *fn = *func;
    *name = Cell{TYPE_WORD, 0, static_cast<u32>(symbol_table::make("<applied>", 9)), kNoWordIndex};
  } else {
    const Cell* w = func;
    if (t == TYPE_PATH) {
      *path = func;
      w = block::abs_cell_at(func, static_cast<i32>(func->data1));
    }
    if (type_of(w) < TYPE_WORD || type_of(w) > TYPE_GET_WORD) {
      fire(ErrorCategory::script, script_error::invalid_arg, func);
    }
    *name = *w;
    name->header = TYPE_WORD;
    *fn = *interpreter::word_value(name);
  }
  if (!function_q(type_of(fn))) fire(ErrorCategory::script, script_error::invalid_arg, func);
  if (type_of(fn) == TYPE_OP) cell::set_type(fn, native::wrapped_type(fn));
}

}  // namespace

void apply_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  const bool all = refinements[0] != -1;
  const bool safer = refinements[1] != -1;
  Apply a{};
  const Cell* path = nullptr;
  a.fn = stack::push(&constants::none_value);
  a.name = stack::push(&constants::none_value);
  resolve(&args[0], a.fn, a.name, &path);
  a.layout = stack::push(interpreter::spec_layout(a.fn));
  a.code = stack::push(&args[1]);
  block::head_cell(a.code);
  a.pos = static_cast<i32>(a.code->data1);
  a.end = a.pos + block::length_from_head(a.code);
  a.native = interpreter::native_like_q(type_of(a.fn));
  a.all = all;
  a.safer = safer;
  for (i32& r : a.refinements) r = -1;
  stack::push(a.fn);
  if (type_of(a.fn) == TYPE_FUNCTION) stack::mark_interp_func(a.name);
  else stack::mark_interp_native(a.name);
  const i32 first = fetch_required(a);
  if (first < 0) return;
  if (!a.native) lay_out_refinements(a, first);
  if (!(all ? fetch_all(a, first) : fetch_named(a, path))) return;
  call(a);
  if (interpreter::exiting()) return;
  stack::unwind_last();
  stack::keep();
}

}  // namespace zel::natives
