// The actions of object!: make, reflect, form, mold, path access, compare, copy, select, put
// and modify; and the registration of object!.
#include <string_view>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/evaluator_calls.h"
#include "datatypes/field_cache.h"
#include "datatypes/names.h"
#include "datatypes/native.h"
#include "datatypes/object.h"
#include "datatypes/object_mold.h"
#include "datatypes/ownership.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/word.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::object {

namespace {

using words::Symbol;

bool field_word(u32 t) { return t >= TYPE_WORD && t <= TYPE_GET_WORD; }

[[noreturn]] void invalid_path(const Cell* path, const Cell* element) {
  const Cell p = path ? *path : constants::none_value;
  const Cell e = *element;
  fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
}

[[noreturn]] void missing(const Cell* path, const Cell* element, bool last) {
  if (last) invalid_path(path, element);
  const Cell p = path ? *path : constants::none_value;
  const Cell e = *element;
  fire(ErrorCategory::script, script_error::unset_path, &p, &e);
}

i32 order(i32 a, i32 b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool number(u32 t) { return t == TYPE_INTEGER || t == TYPE_FLOAT || t == TYPE_PERCENT; }

}  // namespace

// The spec and prototype are copied into rooted cells, and the new context node is rooted, so that
// all three survive the allocations made while the object is built. A prototype object is
// deep-copied without a new event table; otherwise an empty object with room for 4 fields is made.
// The third argument is ignored.
Cell* make(Cell* prototype, Cell* spec, i32) {
  Cell s = *spec;
  CellRoot keep_spec(s);
  const bool from_object = prototype && type_of(prototype) == TYPE_OBJECT;
  Cell proto = from_object ? *prototype : constants::none_value;
  CellRoot keep_proto(proto);
  Cell* result = stack::alloc_slot();
  if (from_object) copy_deep(&proto, result, true, false);
  else create(result, 4);
  addr_t node = result->data1;
  NodeRoot keep(node);
  if (type_of(&s) == TYPE_OBJECT) {
    // When extend reports true, or when there is no prototype, the object gets a new class id;
    // otherwise it keeps the prototype's. For example, `make proto [a: 1]`, where proto already
    // has `a`, keeps proto's class id if collect_set_words answers false.
    const bool grew = extend(node, s.data1);
    result->data2 = grew || !from_object ? get_new_id() : proto.data2;
  } else if (type_of(&s) == TYPE_BLOCK) {
    const bool grew = context::collect_set_words(node, &s);
    context::bind(&s, node, true);
    // The prototype's values are transferred only after the spec is bound. The owner cell is
    // stored before the spec is evaluated, so the context already names its object while the spec
    // runs.
    if (from_object) transfer(proto.data1, node, false);
    *context::owner(node) = *result;
    const Cell name = word::load("make");
    evaluator_calls::eval_for_native(&s, &name);
    clear_read_marks(node);
    // The context cell's data2 is the values series, the same one that copy_typed_values reads as
    // a block.
    clear_new_lines(context::cell(node)->data2);
    result->data2 = grew || !from_object ? get_new_id() : proto.data2;
  } else {
    fire(ErrorCategory::syntax, syntax_error::malconstruct, &s);
  }
  // Every path that does not raise ends here, so the event table, the series ownership and the
  // owner cell are set up after all the fields hold their final values.
  init_events_at(result);
  return result;
}

Cell* reflect(Cell* value, i32 field) {
  Cell o = *value;
  CellRoot keep(o);
  // The field symbol is resolved just as the words' symbols are, and `changed` has no well-known
  // symbol, so it is made and resolved on each call.
  const i32 f = symbol_table::resolve(field);
  const auto is = [&](Symbol s) { return f == words::symbol(s); };
  const i32 n = context::word_count(o.data1);
  const i32 changed = symbol_table::resolve(symbol_table::make("changed", 7));
  Cell result = constants::none_value;
  if (f == changed || is(Symbol::words) || is(Symbol::values) || is(Symbol::body)) {
    // `body` needs two cells per field, a set-word and its value, while the other reflections need
    // one.
    Cell* b = block::push_only_star(is(Symbol::body) ? 2 * n : n);
    for (i32 i = 0; i < n; ++i) {
      Cell w = *context::get_word_at(o.data1, i);
      const bool assigned = (w.header & context::kAssigned) != 0;
      // Resetting the header to a plain word drops the field's flags, including kAssigned, which
      // is why that flag is read first.
      w.header = TYPE_WORD;
      if (is(Symbol::values)) {
        const Cell v = *context::value_at(o.data1, i);
        block::append_cell(b, &v);
      } else if (is(Symbol::body)) {
        w.header = TYPE_SET_WORD | kNewLineFlag;
        block::append_cell(b, &w);
        Cell v = *context::value_at(o.data1, i);
        // Word and path values are turned into their literal forms, so that evaluating the body
        // yields the word or path itself rather than what it refers to.
        if (type_of(&v) == TYPE_WORD) cell::set_type(&v, TYPE_LIT_WORD);
        else if (type_of(&v) == TYPE_PATH) cell::set_type(&v, TYPE_LIT_PATH);
        block::append_cell(b, &v);
      } else if (f != changed || assigned) {
        block::append_cell(b, &w);
      }
    }
    result = *b;
    // The block was pushed by push_only_star; once its cell has been copied into `result`, the
    // slot is dropped.
    stack::pop(1);
  } else if (is(Symbol::class_)) {
    result = Cell{TYPE_INTEGER, 0, o.data2, 0};
  } else if (is(Symbol::owner)) {
    result = (context::cell(o.data1)->header & context::kOwnsSeries) ? constants::true_value
                                                                     : constants::false_value;
  } else if (is(Symbol::events_q)) {
    result = o.data3 ? constants::true_value : constants::false_value;
  } else {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  *value = result;
  return value;
}

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  if (cycles::detect_q(value, out, &budget, false)) return budget;
  return mold_body(value, out, true, MoldArgs{}, budget, 0);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  if (cycles::detect_q(value, out, &budget, true)) return budget;
  if (!args.only) {
    string::concatenate_literal(out, "make object! [");
    // "make object! [" is 14 characters long.
    budget -= 14;
  }
  budget = mold_body(value, out, false, args, budget, indent + 1);
  // The closing bracket is indented only for nested objects; at indent 0, the body's last line
  // feed leaves "]" at the start of a line.
  if (!args.flat && indent > 0) budget = mold::indent(out, indent, budget);
  if (!args.only) {
    string::concatenate_literal(out, "]");
    budget -= 1;
  }
  return budget;
}

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  if (!field_word(type_of(element))) invalid_path(args.path, element);
  Cell o = *parent;
  CellRoot keep(o);
  // The path element caches the context node in data1 and the field index in data3. A mismatched
  // node or a negative index forces a lookup by symbol (data2). For example, if `o/x` finds x at
  // index 2, it stores o's node and 2 in the element, and the next evaluation against o skips the
  // lookup.
  if (element->data1 != o.data1 || static_cast<i32>(element->data3) < 0) {
    const i32 i = field_cache::find(o.data1, static_cast<i32>(element->data2));
    if (i < 0) {
      // Getting a missing last field answers unset! instead of raising. Setting a missing `self`
      // always raises invalid-path, even when it is not the last element.
      if (value == nullptr && args.get && args.last) return stack::push(&constants::unset_value);
      if (value && native::named(element, "self")) invalid_path(args.path, element);
      missing(args.path, element, args.last);
    }
    element->data1 = o.data1;
    element->data3 = static_cast<u32>(i);
  }
  const i32 index = static_cast<i32>(element->data3);
  if (value == nullptr) {
    Cell* field = context::value_at(o.data1, index);
    // An unset field is an error unless it is the last element of a get.
    if (type_of(field) == TYPE_UNSET) {
      if (args.get && args.last) return field;
      missing(args.path, element, args.last);
    }
    return field;
  }
  Cell v = *value;
  CellRoot keep_value(v);
  // The old value is kept before the store so that on-change* can be given both values. Both
  // copies are rooted across the handler call.
  Cell old = *context::value_at(o.data1, index);
  CellRoot keep_old(old);
  Cell w = *element;
  low_context::set_in(&w, &v, o.data1, false);
  fire_on_set(&o, &w, &old, &v);
  return value;
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  // -2 means the values are not comparable. Objects sharing a context are equal, and under SAME
  // anything else is unequal.
  if (type_of(value2) != TYPE_OBJECT) return -2;
  if (value1->data1 == value2->data1) return 0;
  if (op == actions::SAME) return -1;
  const addr_t a = value1->data1;
  const addr_t b = value2->data1;
  // If a is already on the cycle stack, the recursion stops there: the result is equal only if b
  // is also being compared.
  if (cycles::find_q(a)) return cycles::find_q(b) ? 0 : -1;
  const i32 na = context::word_count(a);
  const i32 nb = context::word_count(b);
  // Objects are ordered first by field count, then field by field, by the resolved symbols of
  // their words.
  if (na != nb) return na < nb ? -1 : 1;
  cycles::push(a);
  cycles::push(b);
  i32 r = 0;
  for (i32 i = 0; i < na && r == 0; ++i) {
    const i32 sa = symbol_table::resolve(static_cast<i32>(context::get_word_at(a, i)->data2));
    const i32 sb = symbol_table::resolve(static_cast<i32>(context::get_word_at(b, i)->data2));
    if (sa != sb) {
      r = order(sa, sb);
      break;
    }
    // The values are pushed so that they stay rooted while compare_value runs.
    Cell* va = stack::push(context::value_at(a, i));
    Cell* vb = stack::push(context::value_at(b, i));
    const u32 ta = type_of(va);
    const u32 tb = type_of(vb);
    // Values of different types are ordered by type number, except that two word kinds, or two of
    // integer, float and percent, are compared by value. For example, fields holding 1 and 1.0 go
    // to compare_value.
    if (ta != tb && !(word::any_word_q(ta) && word::any_word_q(tb)) &&
        !(number(ta) && number(tb))) {
      r = order(static_cast<i32>(ta), static_cast<i32>(tb));
    } else {
      r = actions::compare_value(va, vb, op);
    }
    stack::pop(2);
  }
  cycles::pop_n(2);
  return r;
}

namespace {

// copy/types: the copied object's values of the given types are copied in turn (deeply with
// /deep); an object met again while its values are being copied is a cycle.
void copy_typed_values(Cell* object, bool deep, Cell* types) {
  const addr_t node = object->data1;
  if (cycles::find_q(node)) {
    // The cycle stack is emptied before raising, so that no entries are left behind by the aborted
    // copy.
    cycles::reset();
    fire(ErrorCategory::internal, internal_error::no_cycle);
  }
  cycles::push(node);
  Cell values{TYPE_BLOCK, 0, context::cell(node)->data2, 0};
  const CellRoot keep(values);
  // The values series is scanned from 0 over one cell per field.
  block::copy_typed_series(&values, 0, context::word_count(node), 1, deep, types);
  cycles::pop();
}

}  // namespace

Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types) {
  if (stack::present_q(part)) {
    const Cell w = names::word("part");
    const Cell p = *part;
    fire(ErrorCategory::script, script_error::invalid_refine_arg, &w, &p);
  }
  const bool typed = stack::present_q(types);
  // With /types, the copy itself stays shallow, and the typed pass then copies only the values of
  // the chosen types, deeply when /deep is given. The copy always gets its own event table.
  copy_deep(value, result, deep && !typed, true);
  if (typed) copy_typed_values(result, deep, types);
  return result;
}

Cell* select(Cell* object, Cell* value, const FindArgs&) {
  if (!field_word(type_of(value))) {
    const Cell d = datatype::value(type_of(value));
    fire(ErrorCategory::script, script_error::invalid_type, &d);
  }
  // The field is copied before the push, because get_field's cell is only valid until the next
  // allocation. A missing field gives none!.
  const Cell found = *get_field(object, value);
  return stack::push(&found);
}

Cell* put(Cell* object, Cell* key, Cell* value, bool case_) {
  if (type_of(key) != TYPE_WORD) {
    const Cell d = datatype::value(type_of(key));
    fire(ErrorCategory::script, script_error::invalid_key_type, &d);
  }
  Cell k = *key;
  // The key is copied because eval_path writes its cache into the element. Going through eval_path
  // means a put assigns the field and calls on-change*, and a key that is not a field raises a
  // path error.
  eval_path(object, &k, value, EvalPathArgs{.index = 0, .case_ = case_, .notify = true});
  return value;
}

Cell* modify(Cell* object, Cell* field, Cell* value, bool) {
  // `changed` accepts only none!, and then clears the read marks. `owner` binds the object's
  // series, whatever the value. `owned` with none! unbinds, and with a block of at least two
  // values binds to [owner word]. Other values, and other fields, do nothing.
  if (native::named(field, "changed")) {
    if (type_of(value) != TYPE_NONE) {
      const Cell v = *value;
      fire(ErrorCategory::script, script_error::invalid_arg, &v);
    }
    clear_read_marks(object->data1);
  } else if (native::named(field, "owner")) {
    ownership::bind_object(object);
  } else if (native::named(field, "owned")) {
    if (type_of(value) == TYPE_NONE) {
      ownership::unbind(object);
    } else if (type_of(value) == TYPE_BLOCK && block::length_from_head(value) >= 2) {
      const Cell owner = *block::head_cell(value);
      const Cell w = *(block::head_cell(value) + 1);
      ownership::bind(object, &owner, &w);
    }
  }
  return value;
}

void init() {
  // Slots not listed are registered as absent.
  datatype::register_(TYPE_OBJECT, 0, "object!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::reflect, &reflect},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::eval_path, &eval_path},
                                         {Slot::compare, &compare},
                                         {Slot::copy, &copy},
                                         {Slot::put, &put},
                                         {Slot::select, &select},
                                         {Slot::modify, &modify}},
                                        datatype::absent));
}

}  // namespace zel::object
