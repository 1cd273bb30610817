// Error values: making them from a code, a block or a string, composing their message, and the
// report form and mold of an error.
#include "datatypes/error.h"

#include <cstring>
#include <memory>
#include <string>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/error_catalog_objects.h"
#include "datatypes/evaluator_calls.h"
#include "datatypes/object.h"
#include "datatypes/object_mold.h"
#include "datatypes/registry.h"
#include "datatypes/stack_trace.h"
#include "datatypes/string.h"
#include "datatypes/symbol.h"
#include "datatypes/system_fields.h"
#include "datatypes/word.h"
#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/fire_hooks.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::error {

namespace {

constexpr const char* kFieldNames[FIELDS] = {"code", "type", "id", "arg1", "arg2",
                                             "arg3", "near", "where", "stack", "files"};
constexpr i32 kArgumentLimit = 80;
constexpr i32 kNearLimit = 40;

addr_t prototype_node = 0;

void mark() { collector::mark_context(&prototype_node); }

Cell name_word(const char* name) {
  return Cell{TYPE_WORD, 0, static_cast<u32>(symbol::make(name)), kNoWordIndex};
}

[[noreturn]] void bad_field(const char* which) {
  const Cell w = name_word(which);
  fire(ErrorCategory::script, script_error::invalid_spec_field, &w);
}

// A new error with every field none, on the stack.
Cell* push_blank() {
  Cell* e = stack::alloc_slot();
  *e = Cell{TYPE_UNSET, 0, 0, 0};
  Cell copy{TYPE_ERROR, prototype_node, kClass, 0};
  CellRoot keep(copy);
  const addr_t node = context::clone(&copy, context::OBJECT);
  for (i32 i = 0; i < FIELDS; ++i) *context::value_at(node, i) = constants::none_value;
  *e = copy;
  *context::owner(node) = copy;
  return e;
}

// The word of the errors object at the category's index (bound to it), and the word of the
// category object at the id's position (bound to the category object).
void set_identity(Cell* e, i32 category, i32 position) {
  const addr_t errors = error_catalog::errors();
  *field(e, TYPE) = *context::get_word_at(errors, category);
  *field(e, ID) = *context::get_word_at(error_catalog::category(category), position);
  *field(e, CODE) = Cell{TYPE_INTEGER, 0, static_cast<u32>(category * 100 + position - 2), 0};
}

void make_from_code(Cell* e, Cell* spec) {
  const i32 code = static_cast<i32>(spec->data2);
  const i32 category = code / 100;
  const Cell s = *spec;
  if (code < 0 || category >= error_catalog::kCategories) {
    fire(ErrorCategory::script, script_error::out_of_range, &s);
  }
  const i32 position = code % 100 + 2;
  if (position >= context::word_count(error_catalog::category(category))) {
    fire(ErrorCategory::script, script_error::out_of_range, &s);
  }
  set_identity(e, category, position);
}

// [code: ... type: ... id: ... arg1: ...]: the block is bound to the error and evaluated;
// type and id must then name a category and one of its ids, and the code follows from them.
void make_from_fields(Cell* e, Cell* spec) {
  Cell s = *spec;
  CellRoot keep(s);
  context::bind(&s, e->data1, true);
  const Cell name = word::load("make");
  evaluator_calls::eval_for_native(&s, &name);
  const Cell type = *field(e, TYPE);
  const i32 category = type_of(&type) == TYPE_WORD
                           ? context::find_word(error_catalog::errors(),
                                                static_cast<i32>(type.data2), true)
                           : -1;
  if (category < 0) bad_field("type");
  const Cell id = *field(e, ID);
  const i32 position = type_of(&id) == TYPE_WORD
                           ? context::find_word(error_catalog::category(category),
                                                static_cast<i32>(id.data2), true)
                           : -1;
  if (position < 2) bad_field("id");
  *field(e, CODE) = Cell{TYPE_INTEGER, 0, static_cast<u32>(category * 100 + position - 2), 0};
}

void make_from_block(Cell* e, Cell* spec) {
  const i32 n = block::length_from_head(spec);
  const Cell* values = block::head_cell(spec);
  if (n > 0 && type_of(values) == TYPE_SET_WORD) {
    make_from_fields(e, spec);
    return;
  }
  if (n == 0 || type_of(values) != TYPE_WORD) {
    fire(ErrorCategory::internal, internal_error::invalid_error);
  }
  const i32 category =
      context::find_word(error_catalog::errors(), static_cast<i32>(values[0].data2), true);
  if (category < 0) bad_field("type");
  if (n < 2) bad_field("id");
  if (type_of(values + 1) != TYPE_WORD) {
    const Cell v = values[1];
    fire(ErrorCategory::script, script_error::invalid_arg, &v);
  }
  const i32 position =
      context::find_word(error_catalog::category(category), static_cast<i32>(values[1].data2),
                         true);
  if (position < 2) bad_field("id");
  set_identity(e, category, position);
}

// The code under evaluation when the error was made.
void set_near(Cell* e) {
  const Cell code = evaluator_calls::current_code();
  if (block::any_block_q(type_of(&code))) *field(e, NEAR) = code;
}

i32 literal(Cell* out, const char* text, i32 budget) {
  string::concatenate_literal(out, text);
  return budget - static_cast<i32>(std::strlen(text));
}

// Appends at most `limit` characters of the value, formed or molded flat.
i32 append_limited(Cell* value, Cell* out, bool formed, bool only, i32 limit, i32 budget) {
  Cell* text = stack::alloc_slot();
  string::make_at(text, 64);
  Cell* part = stack::arguments();
  const u32 t = type_of(value);
  if (formed) actions::lookup<&ActionRow::form>(t)(value, text, part, limit);
  else
    actions::lookup<&ActionRow::mold>(t)(
        value, text, MoldArgs{.part = part, .only = only, .flat = true}, limit, 0);
  const i32 length = string::length_from_head(text);
  const i32 taken = length < limit ? length : limit;
  string::concatenate(out, text, taken, 0, true, 0);
  stack::pop(1);
  return budget - taken;
}

// Appends the message block: texts as they are, error fields formed (syntax errors) or
// molded flat, one space between values.
i32 reduce_message(Cell* message, Cell* out, Cell* e, i32 budget) {
  const bool syntax = get_type(e) == symbol::make("syntax");
  const i32 n = block::length_from_head(message);
  for (i32 i = 0; i < n; ++i) {
    Cell* v = stack::push(block::head_cell(message) + i);
    const u32 t = type_of(v);
    if (t == TYPE_STRING) {
      budget -= string::length_from_head(v);
      string::concatenate(out, v, -1, 0, true, 0);
    } else if (t == TYPE_WORD || t == TYPE_GET_WORD) {
      const i32 f = context::find_word(e->data1, static_cast<i32>(v->data2), true);
      Cell* value = stack::push(f < 0 ? &constants::none_value : field(e, static_cast<Field>(f)));
      budget = append_limited(value, out, syntax, false, kArgumentLimit, budget);
      stack::pop(1);
    }
    stack::pop(1);
    if (i + 1 < n) budget = literal(out, " ", budget);
  }
  return budget;
}

// Turns the error into internal invalid-error with the offending value as its argument.
void fall_back(Cell* e, const Cell* offending) {
  *field(e, ARG1) = *offending;
  set_identity(e, static_cast<i32>(ErrorCategory::internal), internal_error::invalid_error);
}

// The category object's context and the message of the error; falls back when either is
// missing. The message is pushed.
Cell* push_message(Cell* e, addr_t* category) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Cell type = *field(e, TYPE);
    const addr_t errors = error_catalog::errors();
    const i32 c = word::any_word_q(type_of(&type))
                      ? context::find_word(errors, static_cast<i32>(type.data2), true)
                      : -1;
    if (c < 0) {
      fall_back(e, &type);
      continue;
    }
    *category = error_catalog::category(c);
    const Cell id = *field(e, ID);
    const i32 m = word::any_word_q(type_of(&id))
                      ? context::find_word(*category, static_cast<i32>(id.data2), true)
                      : -1;
    if (m < 2) {
      fall_back(e, &id);
      continue;
    }
    Cell* message = stack::push(context::value_at(*category, m));
    if (type_of(message) == TYPE_WORD) {
      const i32 f = context::find_word(e->data1, static_cast<i32>(message->data2), true);
      *message = f < 0 ? constants::none_value : *field(e, static_cast<Field>(f));
    }
    return message;
  }
  return stack::push(&constants::none_value);
}

// The error! value `fire` carries (runtime/fire_hooks.h); none before the catalog exists.
Cell* make_raised(ErrorCategory category, int id, const Cell* arg1, const Cell* arg2,
                  const Cell* arg3) {
  if (!error_catalog::ready()) return nullptr;
  Cell* value = create_at(category, id, arg1, arg2, arg3);
  const Cell where = stack::get_call();
  set_where(value, &where);
  *field(value, STACK) = Cell{TYPE_INTEGER, 0, static_cast<u32>(stack::depth()), 0};
  return value;
}

}  // namespace

void init_prototype() {
  Cell* p = stack::alloc_slot();
  *p = Cell{TYPE_UNSET, 0, 0, 0};
  addr_t node = context::create(FIELDS, false, true, 0, context::OBJECT);
  NodeRoot keep(node);
  for (const char* name : kFieldNames) {
    const Cell w = name_word(name);
    context::set_by_word(node, &w, &constants::none_value);
  }
  *p = Cell{TYPE_ERROR, node, kClass, 0};
  *context::owner(node) = *p;
  prototype_node = node;
  stack::pop(1);
  collector::register_(&mark);
  fire_hooks::hooks.make_value = &make_raised;
}

void reset() {
  if (prototype_node) collector::unregister(&mark);
  prototype_node = 0;
}

Cell* field(const Cell* error, Field f) { return context::value_at(error->data1, f); }

i32 get_type(const Cell* error) { return static_cast<i32>(field(error, TYPE)->data2); }
i32 get_id(const Cell* error) { return static_cast<i32>(field(error, ID)->data2); }

void set_where(Cell* error, const Cell* word) {
  if (type_of(field(error, WHERE)) == TYPE_NONE) *field(error, WHERE) = *word;
}

Cell* create(const Cell* category, const Cell* id, const Cell* arg1, const Cell* arg2,
             const Cell* arg3) {
  Cell args[3] = {arg1 ? *arg1 : Cell{}, arg2 ? *arg2 : Cell{}, arg3 ? *arg3 : Cell{}};
  CellRoot k1(args[0]), k2(args[1]), k3(args[2]);
  Cell* spec = block::push_only_star(2);
  block::append_cell(spec, category);
  block::append_cell(spec, id);
  Cell* e = make(nullptr, spec, TYPE_ERROR);
  const Cell* given[3] = {arg1, arg2, arg3};
  for (int i = 0; i < 3; ++i) {
    if (given[i]) *field(e, static_cast<Field>(ARG1 + i)) = args[i];
  }
  *spec = *e;
  stack::pop(1);
  return spec;
}

Cell* create_at(ErrorCategory category, int id, const Cell* arg1, const Cell* arg2,
                const Cell* arg3) {
  const i32 c = static_cast<i32>(category);
  const Cell category_word = *context::get_word_at(error_catalog::errors(), c);
  const Cell id_word = *context::get_word_at(error_catalog::category(c), id);
  return create(&category_word, &id_word, arg1, arg2, arg3);
}

Cell* make(Cell*, Cell* spec, i32) {
  switch (type_of(spec)) {
    case TYPE_INTEGER: {
      Cell* e = push_blank();
      make_from_code(e, spec);
      set_near(e);
      return e;
    }
    case TYPE_BLOCK: {
      Cell* e = push_blank();
      make_from_block(e, spec);
      set_near(e);
      return e;
    }
    case TYPE_STRING: {
      const Cell user = *context::get_word_at(error_catalog::errors(),
                                              static_cast<i32>(ErrorCategory::user));
      const Cell message = *context::get_word_at(
          error_catalog::category(static_cast<i32>(ErrorCategory::user)), user_error::message);
      return create(&user, &message, spec, nullptr, nullptr);
    }
    default: {
      const Cell target = datatype::value(TYPE_ERROR);
      const Cell s = *spec;
      fire(ErrorCategory::script, script_error::bad_make_arg, &target, &s);
    }
  }
}

namespace {

// A field of system/state, or none while the system object or the field is not there. Reads
// only: nothing is allocated, so frame records above the stack top are left as they are.
Cell state_field(const char* name) {
  const Cell* v = system_fields::find({"state", name});
  return v ? *v : constants::none_value;
}

// The trace depth system/state/stack-trace asks for: its integer when above 0, else 0.
i32 trace_level() {
  const Cell level = state_field("stack-trace");
  return type_of(&level) == TYPE_INTEGER && static_cast<i32>(level.data2) > 0
             ? static_cast<i32>(level.data2)
             : 0;
}

i32 append_stack_line(Cell* e, Cell* out, i32 budget) {
  const i32 level = trace_level();
  const Cell s = *field(e, STACK);
  if (level == 0 || (type_of(&s) != TYPE_INTEGER && type_of(&s) != TYPE_BLOCK)) return budget;
  budget = literal(out, "\n*** Stack: ", budget);
  if (type_of(&s) == TYPE_INTEGER) {
    return stack::trace_text(level, static_cast<i32>(s.data2), out, budget);
  }
  Cell* words = stack::push(&s);
  budget = block::form(words, out, stack::arguments(), budget);
  stack::pop(1);
  return budget;
}

}  // namespace

void fill_stack(Cell* value) {
  if (type_of(value) != TYPE_ERROR || type_of(field(value, STACK)) != TYPE_INTEGER) return;
  const i32 level = trace_level();
  const i32 end = static_cast<i32>(field(value, STACK)->data2);
  const std::vector<u32> symbols = stack::traced_symbols(level < 1 ? 1 : level, end);
  Cell* words = block::push_only_star(20);
  for (const u32 symbol : symbols) word::make_in(static_cast<i32>(symbol), words);
  *field(value, STACK) = *words;
  stack::pop(1);
  Cell files = state_field("source-files");
  const CellRoot keep_files(files);
  if (type_of(&files) == TYPE_BLOCK && block::length_from_head(&files) > 0) {
    Cell* copy = block::copy_cells(&files, false, false);
    *field(value, FILES) = *copy;
    stack::pop(1);
  }
}

namespace {

// The full report: title and message, then the Where, Near, Stack and Files lines.
i32 form_report(Cell* value, Cell* out, i32 budget) {
  Cell* e = stack::push(value);
  budget = literal(out, "*** ", budget);
  addr_t category = 0;
  Cell* message = push_message(e, &category);
  NodeRoot keep(category);
  Cell* title = stack::push(context::value_at(category, 1));
  if (type_of(title) == TYPE_STRING) {
    budget -= string::length_from_head(title);
    string::concatenate(out, title, -1, 0, true, 0);
  }
  stack::pop(1);
  budget = literal(out, ": ", budget);
  if (type_of(message) == TYPE_STRING) {
    budget -= string::length_from_head(message);
    string::concatenate(out, message, -1, 0, true, 0);
  } else if (type_of(message) == TYPE_BLOCK) {
    budget = reduce_message(message, out, e, budget);
  }
  budget = literal(out, "\n*** Where: ", budget);
  Cell* where = stack::push(field(e, WHERE));
  if (word::any_word_q(type_of(where))) {
    budget = word::form(where, out, stack::arguments(), budget);
  } else if (type_of(where) == TYPE_STRING) {
    budget -= string::length_from_head(where);
    string::concatenate(out, where, -1, 0, true, 0);
  } else {
    budget = literal(out, "???", budget);
  }
  budget = literal(out, "\n*** Near : ", budget);
  Cell* near = stack::push(field(e, NEAR));
  budget = append_limited(near, out, false, true, kNearLimit, budget);
  budget = append_stack_line(e, out, budget);
  Cell* files = stack::push(field(e, FILES));
  if (type_of(files) == TYPE_BLOCK) {
    budget = literal(out, "\n*** Files: ", budget);
    budget = append_limited(files, out, false, true, kNearLimit, budget);
  }
  stack::pop(5);
  return budget;
}

// The error's type or id word as text, "???" for any other value.
i32 append_name(const Cell* value, Cell* out, i32 budget) {
  Cell* name = stack::push(value);
  if (word::any_word_q(type_of(name))) budget = word::form(name, out, nullptr, budget);
  else budget = literal(out, "???", budget);
  stack::pop(1);
  return budget;
}

// The report when forming the full one raised: it names the category and the id only.
i32 form_plain(Cell* value, Cell* out, i32 budget) {
  Cell* e = stack::push(value);
  budget = literal(out, "*** Error: ", budget);
  budget = append_name(field(e, TYPE), out, budget);
  budget = literal(out, " ", budget);
  budget = append_name(field(e, ID), out, budget);
  budget = literal(out, " (the full report could not be formed)", budget);
  stack::pop(1);
  return budget;
}

}  // namespace

void raise(const Cell* value) {
  const i32 code = static_cast<i32>(field(value, CODE)->data2);
  FiredError e{static_cast<ErrorCategory>(code / 100), code % 100 + 2, {}, nullptr};
  for (int k = 0; k < 3; ++k) e.args[k] = *field(value, static_cast<Field>(ARG1 + k));
  e.error = std::make_shared<RootedError>(value);
  const Cell where = stack::get_call();
  set_where(e.value(), &where);
  // As for an error `fire` makes, the depth of its raising gives the report its Stack line; a
  // stack already expanded into words (an error kept by try/keep, raised again) stays.
  if (type_of(field(e.value(), STACK)) != TYPE_BLOCK) {
    *field(e.value(), STACK) = Cell{TYPE_INTEGER, 0, static_cast<u32>(stack::depth()), 0};
  }
  evaluator_calls::error_raised(e.value());
  throw e;
}

// Forming a report never raises: when a value in it cannot be formed (a date in `near` while
// system/locale/months is broken, say), what was written is dropped, the stacks and the cycle
// stack are put back as they were, and the plain report is written instead.
i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  Cell* const top = stack::record.top;
  Cell* const arguments = stack::arguments();
  stack::Frame* const ctop = stack::get_ctop();
  const int cycle_depth = cycles::depth();
  const i32 length = string::abs_length_q(out);
  try {
    return form_report(value, out, budget);
  } catch (const FiredError&) {
    cycles::pop_n(cycles::depth() - cycle_depth);
    stack::set_ctop(ctop);
    stack::record.arguments = arguments;
    stack::record.top = top;
    string::truncate_at(memory::buffer_of(out->data2), length);
    return form_plain(value, out, budget);
  }
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  if (!args.only) budget = literal(out, "make error! [", budget);
  budget = object::mold_body(value, out, false, args, budget, indent + 1);
  if (indent > 0) budget = mold::indent(out, indent, budget);
  if (!args.only) budget = literal(out, "]", budget);
  return budget;
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_ERROR) return -2;
  Cell other = *value2;
  cell::set_type(&other, TYPE_OBJECT);
  return object::compare(value1, &other, op);
}

void init() {
  using datatype::inherit;
  datatype::register_(TYPE_ERROR, TYPE_OBJECT, "error!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::reflect, inherit},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::eval_path, &object::eval_path},
                                         {Slot::compare, &compare},
                                         {Slot::copy, inherit},
                                         {Slot::select, inherit}},
                                        datatype::absent));
}

}  // namespace zel::error
