// The walk from the global word `system` down its object fields (see system_fields.h).
#include "datatypes/system_fields.h"

#include <cstring>

#include "datatypes/context.h"
#include "runtime/symbols.h"

namespace zel::system_fields {

namespace {

// The value of the named word in the context, or null.
Cell* value_in(addr_t context, const char* name) {
  const i32 symbol = symbol_table::make(name, static_cast<i32>(std::strlen(name)));
  const i32 i = context::find_word(context, symbol, true);
  return i < 0 ? nullptr : context::value_at(context, i);
}

}  // namespace

Cell* global(const char* name) {
  return context::global() == 0 ? nullptr : value_in(context::global(), name);
}

Cell* find(std::initializer_list<const char*> names) {
  Cell* at = global("system");
  for (const char* name : names) {
    if (at == nullptr || type_of(at) != TYPE_OBJECT) return nullptr;
    at = value_in(at->data1, name);
  }
  return at;
}

}  // namespace zel::system_fields
