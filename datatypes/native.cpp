// Native, action and op values: making them, reflection, form, mold and comparison.
#include "datatypes/native.h"

#include <string_view>

#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/native_shape.h"
#include "datatypes/natives.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::native {

// Resolves the word's symbol id (payload 2) before looking up its name. The comparison uses the
// returned length, so it needs no terminator and a longer name never matches a prefix.
bool named(const Cell* c, std::string_view name) {
  i32 length = 0;
  const char* n = symbol_table::name(symbol_table::resolve(static_cast<i32>(c->data2)), &length);
  return std::string_view(n, static_cast<std::size_t>(length)) == name;
}

namespace {

// Action ids 7 (eval-path), 8 (the empty slot) and 9 (compare) have no stack entry that a call
// of an action! could run.
bool action_id_ok(i32 id) { return id >= 1 && id <= kActionCount && (id < 7 || id > 9); }

// natives::entry answers `unavailable` both for an index outside the table and for an empty slot,
// so comparing with it rejects unfilled slots too. For example, with only the first 107 slots
// registered, index 115 fails.
bool native_index_ok(i32 index) {
  return index >= 1 && index <= natives::kTableSize &&
         natives::entry(index) != &natives::unavailable;
}

// Both the datatype value and the spec are copied into locals before the error fires. Being
// [[noreturn]], it lets the checks in make skip their else branches.
[[noreturn]] void bad_make(i32 type, const Cell* spec) {
  const Cell target = datatype::value(static_cast<u32>(type));
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_make_arg, &target, &s);
}

// Returns the budget less the text's length, and the result may fall below zero. For example,
// "?op?" with budget 10 leaves 6.
i32 literal(Cell* out, const char* text, i32 budget) {
  string::concatenate_literal(out, text);
  return budget - static_cast<i32>(std::char_traits<char>::length(text));
}

// Builds a block cell at index 0 over the value's spec node (payload 2), so the whole spec is
// molded whatever position it was made from.
i32 mold_spec(const Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  Cell spec{TYPE_BLOCK, 0, value->data2, 0};
  return block::mold(&spec, out, args, budget, indent);
}

}  // namespace

// The spec given to make must be a two-value block: a spec block, then the table index, for
// example `[[a b] 5]`. The copy is rooted so its series stays alive through the allocations below.
Cell* make(Cell*, Cell* given, i32 type) {
  Cell whole = *given;
  CellRoot keep_whole(whole);
  Cell* spec = &whole;
  if (type_of(spec) != TYPE_BLOCK || block::length_from_head(spec) != 2) bad_make(type, spec);
  const Cell* v = block::head_cell(spec);
  if (type_of(v) != TYPE_BLOCK || type_of(v + 1) != TYPE_INTEGER) bad_make(type, spec);
  const i32 index = static_cast<i32>(v[1].data2);
  // native! checks the index against the natives table. Every other type checks it as an action
  // id, so `[[a] 8]` for action! is rejected because id 8 has no runnable entry.
  if (type == TYPE_NATIVE ? !native_index_ok(index) : !action_id_ok(index)) bad_make(type, spec);
  Cell fn_spec = v[0];
  CellRoot keep(fn_spec);
  // The slot holds unset until the finished cell is written, so the stack holds a valid cell while
  // the context and the extra series are allocated.
  Cell* result = stack::alloc_slot();
  *result = constants::unset_value;
  // The context is rooted because the allocation of the two-cell series that follows could
  // otherwise reclaim it.
  addr_t context = context::make_from_spec(&fn_spec, true, false, context::FUNCTION);
  NodeRoot keep_context(context);
  // Payload 3 is this series: first a copy of the context cell, then none. The second write
  // reaches it again through result->data3, which equals extra.
  const addr_t extra = memory::alloc_cells(2);
  *result = Cell{static_cast<u32>(type), static_cast<u32>(index), fn_spec.data2, extra};
  *series::alloc_tail_cell(memory::buffer_of(extra)) = *context::cell(context);
  *series::alloc_tail_cell(memory::buffer_of(result->data3)) = constants::none_value;
  // The shape check needs the finished value, since the shape is read from its spec layout. A
  // native! whose spec accepts more types than its entry's boot spec, or has other cells, fails
  // here with bad-make-arg.
  if (!native_shape::fits_q(result)) bad_make(type, spec);
  return result;
}

// `field` is a symbol id and is resolved before the comparison. The result overwrites `value` in
// place. For an op, the wrapped type decides whether a body exists.
Cell* reflect(Cell* value, i32 field) {
  const i32 f = symbol_table::resolve(field);
  const u32 t = type_of(value) == TYPE_OP ? wrapped_type(value) : type_of(value);
  if (f == words::symbol(words::Symbol::spec)) {
    *value = Cell{TYPE_BLOCK, 0, value->data2, 0};
  } else if (f == words::symbol(words::Symbol::body)) {
    // Only functions and routines have a body in their more block. For natives and actions, `body`
    // gives the table index from payload 1 as an integer, so a native at index 12 reflects as 12.
    if (t == TYPE_FUNCTION || t == TYPE_ROUTINE) *value = *function::more(value, function::BODY);
    else *value = Cell{TYPE_INTEGER, 0, value->data1, 0};
  } else {
    // Any field other than spec and body raises internal not-done.
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  return value;
}

// The part argument is ignored. The default branch covers op!, the only other type registered with
// this function.
i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  switch (type_of(value)) {
    case TYPE_NATIVE: return literal(out, "?native?", budget);
    case TYPE_ACTION: return literal(out, "?action?", budget);
    default: return literal(out, "?op?", budget);
  }
}

// The cell is copied and rooted because molding may allocate. A native comes out as `make native!
// [` spec `]`. An op of a function comes out as `make op! func ` spec body, and any other op as
// `make op! [` spec `]`.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  Cell v = *value;
  CellRoot keep(v);
  const u32 t = type_of(&v);
  if (t != TYPE_OP) {
    budget = literal(out, t == TYPE_NATIVE ? "make native! [" : "make action! [", budget);
    budget = mold_spec(&v, out, args, budget, indent);
    return literal(out, "]", budget);
  }
  budget = literal(out, "make op! ", budget);
  const bool func = wrapped_type(&v) == TYPE_FUNCTION;
  budget = literal(out, func ? "func " : "[", budget);
  // The op's spec is molded between mark_native with the anon role word and unwind. The two calls
  // must stay paired, or the stack is left with an extra entry.
  const Cell anon = Cell{TYPE_WORD, 0, stack::record.roles.anon, kNoWordIndex};
  stack::mark_native(&anon);
  budget = mold_spec(&v, out, args, budget, indent);
  stack::unwind();
  if (!func) return literal(out, "]", budget);
  Cell body = *function::more(&v, function::BODY);
  // A body that is not a block is left out, so the mold ends after the spec. No closing bracket
  // follows in the func form.
  if (type_of(&body) == TYPE_BLOCK) {
    budget = block::mold(&body, out, args.nested(), budget, indent);
  }
  return budget;
}

// Values of different types give -2. For the listed ops, only payload 1 (the table index) is
// compared as a signed integer, so native 3 against native 5 gives -1. Two natives with the same
// index but different specs give 0.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != type_of(value1)) return -2;
  switch (op) {
    // Any op not listed here also gives -2.
    case 0: case 1: case 2: case 7: case 8: case 9: case 12: {
      const i32 a = static_cast<i32>(value1->data1);
      const i32 b = static_cast<i32>(value2->data1);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default:
      return -2;
  }
}

// action! and op! name native! as parent and inherit its reflect; op! alone makes its values with
// op::make. Slots not listed get datatype::absent.
void init() {
  using datatype::entries;
  using datatype::inherit;
  datatype::register_(TYPE_NATIVE, 0, "native!",
                      entries({{Slot::make, &make}, {Slot::reflect, &reflect},
                               {Slot::form, &form}, {Slot::mold, &mold},
                               {Slot::compare, &compare}},
                              datatype::absent));
  datatype::register_(TYPE_ACTION, TYPE_NATIVE, "action!",
                      entries({{Slot::make, &make}, {Slot::reflect, inherit},
                               {Slot::form, &form}, {Slot::mold, &mold},
                               {Slot::compare, &compare}},
                              datatype::absent));
  datatype::register_(TYPE_OP, TYPE_NATIVE, "op!",
                      entries({{Slot::make, &op::make}, {Slot::reflect, inherit},
                               {Slot::form, &form}, {Slot::mold, &mold},
                               {Slot::compare, &compare}},
                              datatype::absent));
}

}  // namespace zel::native

namespace zel::op {

// Counts argument words until the spec ends or a refinement or set-word stops the scan; an op
// needs exactly two. A lit-word or get-word before any plain word fails. Other cells, such as type
// blocks and strings, are skipped. For example, `[a [integer!] b]` passes, `[:a b]` fails, and `[a
// b /only]` fails because only /local and /extern end the arguments.
bool check_spec(addr_t spec) {
  const Cell s{TYPE_BLOCK, 0, spec, 0};
  const Cell* v = block::abs_cell_at(&s, 0);
  i32 count = 0;
  bool seen = false;
  for (i32 i = 0, n = block::length_from_head(&s); i < n; ++i) {
    switch (type_of(v + i)) {
      case TYPE_WORD:
        ++count;
        seen = true;
        break;
      case TYPE_LIT_WORD: case TYPE_GET_WORD:
        if (!seen) return false;
        ++count;
        break;
      case TYPE_REFINEMENT:
        if (native::named(v + i, "local") || native::named(v + i, "extern")) return count == 2;
        return false;
      // A set-word such as `return:` ends the scan with the arguments counted so far.
      case TYPE_SET_WORD:
        return count == 2;
      default:
        break;
    }
  }
  return count == 2;
}

// The third argument is ignored; any type other than these four raises invalid-type.
Cell* make(Cell*, Cell* spec, i32) {
  const u32 t = type_of(spec);
  if (t != TYPE_NATIVE && t != TYPE_ACTION && t != TYPE_FUNCTION && t != TYPE_ROUTINE) {
    const Cell d = datatype::value(t);
    fire(ErrorCategory::script, script_error::invalid_type, &d);
  }
  // The check reads the spec node from payload 2, which every accepted type carries.
  if (!check_spec(spec->data2)) fire(ErrorCategory::script, script_error::bad_op_spec);
  Cell* result = stack::push(spec);
  // The original function is stored in more-block cell OP while result still has its own type,
  // before the header changes.
  if (t == TYPE_FUNCTION || t == TYPE_ROUTINE) *function::more(result, function::OP) = *spec;
  // The wrapped type goes in bits 16 and up, which wrapped_type reads back with the mask 0xFF.
  result->header = TYPE_OP | (t << 16);
  return result;
}

}  // namespace zel::op
