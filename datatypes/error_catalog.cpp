// The catalog objects built from the catalog table: the `errors` object, whose fields are the
// categories in order, each holding a category object (code, type, then one field per id with
// its message). Both are kept as collector roots by this module.
#include "datatypes/error_catalog_objects.h"

#include <string>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/object.h"
#include "datatypes/string.h"
#include "datatypes/symbol.h"
#include "runtime/collector.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::error_catalog {

namespace {

addr_t errors_node = 0;

void mark() { collector::mark_context(&errors_node); }

i32 symbol_of(std::string_view name) { return symbol::make(std::string(name).c_str()); }

Cell unbound(std::string_view name, u32 type) {
  return Cell{type, 0, static_cast<u32>(symbol_of(name)), kNoWordIndex};
}

Cell* push_text(std::string_view text) {
  return string::load(reinterpret_cast<const u8*>(text.data()), static_cast<i32>(text.size()),
                      nullptr, 0);
}

// "arg1" to "arg3": the name of an argument field.
bool argument_name(std::string_view part) {
  return part.size() == 4 && part.starts_with("arg") && part[3] >= '1' && part[3] <= '3';
}

// The message of an entry, pushed on the stack.
Cell* push_message(const Entry& e) {
  if (e.form == Form::text) return push_text(e.parts[0]);
  if (e.form == Form::word) {
    const Cell w = unbound(e.parts[0], TYPE_WORD);
    return stack::push(&w);
  }
  Cell* b = block::push_only_star(static_cast<i32>(e.parts.size()));
  for (const std::string_view part : e.parts) {
    if (part.empty()) break;
    if (part.starts_with(':') && argument_name(part.substr(1))) {
      const Cell w = unbound(part.substr(1), TYPE_GET_WORD);
      block::append_cell(b, &w);
    } else if (argument_name(part)) {
      const Cell w = unbound(part, TYPE_WORD);
      block::append_cell(b, &w);
    } else {
      block::append_cell(b, push_text(part));
      stack::pop(1);
    }
  }
  return b;
}

void add_field(addr_t node, std::string_view name, const Cell* value) {
  const Cell w = unbound(name, TYPE_WORD);
  context::set_by_word(node, &w, value);
}

void build_category(addr_t& errors, int index) {
  const auto category = static_cast<ErrorCategory>(index);
  Cell* object = stack::alloc_slot();
  object::create(object, 8);
  addr_t node = object->data1;
  const NodeRoot keep(node);
  const Cell code{TYPE_INTEGER, 0, static_cast<u32>(index * 100), 0};
  add_field(node, "code", &code);
  add_field(node, "type", push_text(kTitles[static_cast<std::size_t>(index)]));
  stack::pop(1);
  for (const Entry& e : kEntries) {
    if (e.category != category) continue;
    add_field(node, e.id, push_message(e));
    stack::pop(1);
  }
  add_field(errors, kCategoryNames[static_cast<std::size_t>(index)], object);
  stack::pop(1);
}

}  // namespace

void build() {
  Cell* errors = stack::alloc_slot();
  object::create(errors, kCategories);
  addr_t node = errors->data1;
  const NodeRoot keep(node);
  for (int i = 0; i < kCategories; ++i) build_category(node, i);
  errors_node = node;
  stack::pop(1);
  collector::register_(&mark);
}

void reset() {
  if (errors_node) collector::unregister(&mark);
  errors_node = 0;
}

bool ready() { return errors_node != 0; }
addr_t errors() { return errors_node; }

addr_t category(int index) { return context::value_at(errors_node, index)->data1; }

}  // namespace zel::error_catalog
