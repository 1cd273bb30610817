// Word values: making, pushing, reading and writing words, and the word types' actions.
#include "datatypes/word.h"

#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/string_mold.h"
#include "datatypes/symbol.h"
#include "datatypes/word_loaders.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/well_known_words.h"

namespace zel::word {

namespace detail {

Cell* stack_set(bool check_unset) {
  Cell* word = stack::argument(0);
  Cell* value = stack::argument(1);
  if (check_unset && type_of(value) == TYPE_UNSET) {
    const Cell w = *word;
    fire(ErrorCategory::script, script_error::need_value, &w);
  }
  context::set(word, value);
  return stack::set_last(value);
}

Cell* stack_get() {
  const Cell value = *context::get_address(stack::argument(0));
  return stack::set_last(&value);
}

Cell* push_as(const Cell* cell, u32 type) {
  Cell* slot = stack::push(cell);
  cell::set_type(slot, type);
  return slot;
}

Cell* push_local_as(addr_t context, i32 i, u32 type) {
  const Cell w = *context::get_word_at(context, i);
  return push_as(&w, type);
}

}  // namespace detail

namespace {

Cell name_string(const Cell* word) {
  return Cell{TYPE_STRING, 0, static_cast<u32>(symbol::cache_string(static_cast<i32>(word->data2))),
              0};
}

char mold_prefix(u32 type) {
  switch (type) {
    case TYPE_GET_WORD: return ':';
    case TYPE_LIT_WORD: return '\'';
    case TYPE_REFINEMENT: return '/';
    case TYPE_ISSUE: return '#';
    default: return 0;
  }
}

}  // namespace

Cell load(const char* name) { return context::add_global_word(symbol::make(name), true, true); }

Cell* load_in(const char* name, Cell* block) { return make_in(symbol::make(name), block); }

Cell* make_at(i32 symbol, Cell* cell) {
  const Cell probe{TYPE_WORD, 0, static_cast<u32>(symbol), 0};
  const i32 index = context::add_word(context::global(), &probe);
  cell::set_type(cell, TYPE_WORD);
  cell->data1 = context::global();
  cell->data2 = static_cast<u32>(symbol);
  cell->data3 = static_cast<u32>(index);
  return cell;
}

Cell* make_in(i32 symbol, Cell* block) {
  Cell w{TYPE_WORD, 0, 0, 0};
  make_at(symbol, &w);
  Cell* c = series::alloc_tail_cell(memory::buffer_of(block->data2));
  *c = w;
  return c;
}

Cell* push_symbol(i32 symbol) {
  Cell* slot = stack::alloc_slot();
  *slot = Cell{TYPE_UNSET, 0, 0, 0};
  return make_at(symbol, slot);
}

Cell* push(const Cell* cell) { return stack::push(cell); }

Cell* push_local(addr_t context, i32 i) {
  const Cell w = *context::get_word_at(context, i);
  return stack::push(&w);
}

Cell* get_at(addr_t context, i32 i) { return context::get_word_at(context, i); }

Cell from_context(addr_t context, i32 symbol) {
  const i32 e = context::find_word(context, symbol, false);
  if (e >= 0) {
    for (i32 i = 0, n = context::word_count(context); i < n; ++i) {
      const Cell* w = context::get_word_at(context, i);
      if (static_cast<i32>(w->data2) == symbol) return *w;
    }
  }
  return context::add_global(symbol);
}

Cell* get_symbol(const Cell* word) { return symbol::get(static_cast<i32>(word->data2)); }

Cell* get(const Cell* word) {
  const Cell value = *context::get_address(word);
  if (type_of(&value) == TYPE_UNSET) {
    const Cell w = *word;
    fire(ErrorCategory::script, script_error::no_value, &w);
  }
  return stack::push(&value);
}

Cell* get_local(addr_t context, i32 i) {
  const Cell value = *context::get_local(context, i);
  return stack::push(&value);
}

Cell* get_in(addr_t context, i32 i) { return context::value_at(context, i); }

Cell* set() { return detail::stack_set(true); }

void set_in(addr_t context, i32 i) {
  *context::get_local(context, i) = *stack::get_top();
  if (context::kind_of(context::cell(context)) == context::OBJECT) {
    context::get_word_at(context, i)->header |= context::kAssigned;
  }
}

void set_in_push_old(addr_t context, i32 i) {
  const Cell old = *context::value_at(context, i);
  const Cell value = *stack::get_top();
  stack::push(&old);
  *context::value_at(context, i) = value;
  if (context::kind_of(context::cell(context)) == context::OBJECT) {
    context::get_word_at(context, i)->header |= context::kAssigned;
  }
}

Cell* to_string(const Cell* word) {
  const Cell s = name_string(word);
  return stack::push(&s);
}

Cell* make(Cell*, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  if (t >= TYPE_WORD && t <= TYPE_GET_WORD) {
    Cell result = *spec;
    result.header = static_cast<u32>(type);
    return stack::push(&result);
  }
  if (t == TYPE_DATATYPE) {
    Cell w = load(datatype::record(spec->data1).name);
    w.header = static_cast<u32>(type);
    return stack::push(&w);
  }
  if (t == TYPE_LOGIC) {
    const words::Symbol name = spec->data1 ? words::Symbol::true_ : words::Symbol::false_;
    Cell* w = push_symbol(words::symbol(name));
    w->header = static_cast<u32>(type);
    return w;
  }
  if (t == TYPE_ISSUE || t == TYPE_REFINEMENT) {
    const u32 scanned = scan_type(spec);
    if (scanned < TYPE_WORD || scanned > TYPE_GET_WORD) {
      const Cell target = datatype::value(static_cast<u32>(type));
      const Cell s = *spec;
      fire(ErrorCategory::script, script_error::bad_to_arg, &target, &s);
    }
    Cell* result = stack::push(spec);
    context::bind_word(context::global(), result);
    result->header = static_cast<u32>(type);
    return result;
  }
  if (t == TYPE_STRING || t == TYPE_CHAR) {
    Cell* text = stack::push(spec);
    if (t == TYPE_CHAR) {
      const u32 cp = spec->data2;
      string::make_at(text, 4);
      string::append_char_to(text, cp);
    }
    *text = load_string_word(text);
    text->header = static_cast<u32>(type);
    return text;
  }
  const Cell target = datatype::value(static_cast<u32>(type));
  const Cell s = *spec;
  fire(ErrorCategory::script, script_error::bad_to_arg, &target, &s);
}

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  Cell name = name_string(value);
  CellRoot keep(name);
  return string::form(&name, out, part, budget);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  const u32 t = type_of(value);
  if (const char prefix = mold_prefix(t)) {
    string::append_char_to(out, static_cast<u32>(prefix));
    --budget;
  }
  budget = form(value, out, args.part, budget);
  if (t == TYPE_SET_WORD) {
    string::append_char_to(out, ':');
    --budget;
  }
  return budget;
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  const u32 t1 = type_of(value1);
  const u32 t2 = type_of(value2);
  if ((t2 == TYPE_ISSUE && t1 != TYPE_ISSUE) || !any_word_q(t2)) return -2;
  const i32 s1 = static_cast<i32>(value1->data2);
  const i32 s2 = static_cast<i32>(value2->data2);
  const bool word_lit = (t1 == TYPE_WORD && t2 == TYPE_LIT_WORD) ||
                        (t1 == TYPE_LIT_WORD && t2 == TYPE_WORD);
  switch (op) {
    case 0: case 1: case 12:
      return symbol::resolve(s1) == symbol::resolve(s2) ? 0 : 1;
    case 2:
      return t1 == t2 && s1 == s2 ? 0 : 1;
    case 9:
      return t1 == t2 && s1 == s2 && value1->data1 == value2->data1 ? 0 : 1;
    case 10:
      return (word_lit || t1 == t2) && s1 == s2 ? 0 : 1;
    case 11:
      return (word_lit || t1 == t2) && symbol::resolve(s1) == symbol::resolve(s2) ? 0 : 1;
    default:
      return symbol::compare_names(s1, s2, op);
  }
}

Cell* index_q() {
  Cell* w = stack::argument(0);
  const i32 index = static_cast<i32>(w->data3);
  if (index < 0) *w = constants::none_value;
  else *w = Cell{TYPE_INTEGER, 0, static_cast<u32>(index + 1), 0};
  return w;
}

void init() {
  using datatype::entries;
  using datatype::inherit;
  datatype::register_(TYPE_WORD, TYPE_SYMBOL, "word!",
                      entries({{Slot::make, &make}, {Slot::to, &make}, {Slot::form, &form},
                               {Slot::mold, &mold}, {Slot::compare, &compare},
                               {Slot::index_q, &index_q}},
                              datatype::absent));
  const auto child = entries({{Slot::make, inherit}, {Slot::to, inherit}, {Slot::form, inherit},
                              {Slot::mold, &mold}, {Slot::compare, inherit},
                              {Slot::index_q, inherit}},
                             datatype::absent);
  datatype::register_(TYPE_SET_WORD, TYPE_WORD, "set-word!", child);
  datatype::register_(TYPE_LIT_WORD, TYPE_WORD, "lit-word!", child);
  datatype::register_(TYPE_GET_WORD, TYPE_WORD, "get-word!", child);
  datatype::register_(TYPE_REFINEMENT, TYPE_WORD, "refinement!",
                      entries({{Slot::make, inherit}, {Slot::to, inherit}, {Slot::form, inherit},
                               {Slot::mold, &mold}, {Slot::compare, inherit}},
                              datatype::absent));
}

}  // namespace zel::word

namespace zel::get_word {
Cell* get(const Cell* word) {
  const Cell value = *context::get_address(word);
  return stack::push(&value);
}
Cell* set() { return word::detail::stack_set(false); }
}  // namespace zel::get_word

namespace zel::lit_word {
Cell* set() { return word::detail::stack_set(false); }
Cell* get() { return word::detail::stack_get(); }
}  // namespace zel::lit_word

namespace zel::set_word {
Cell* set() { return word::detail::stack_set(false); }
Cell* get() { return word::detail::stack_get(); }
}  // namespace zel::set_word

namespace zel::refinement {
Cell* set() { return word::detail::stack_set(false); }
Cell* get() { return word::detail::stack_get(); }
Cell load(const char* name) {
  return Cell{TYPE_REFINEMENT, 0, static_cast<u32>(symbol::make(name)), kNoWordIndex};
}
}  // namespace zel::refinement
