// Finding routines by name and by index over the concatenated unit tables.
#include "boot/routines/routine_registry.h"

#include "boot/routines/routine_tables.h"
#include "datatypes/word.h"
#include "runtime/stack.h"

namespace zel::routines {

i32 find(std::string_view name) {
  const std::span<const Entry> all = all_tables();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (name == all[i].name) return static_cast<i32>(i) + 1;
  }
  return 0;
}

// Routines are called by index on every call of a routine, so the table's start is kept.
const Entry& entry(i32 index) {
  static const Entry* const first = all_tables().data();
  return first[index - 1];
}

Code code(i32 index) { return entry(index).code; }

Cell* call(const char* name, std::initializer_list<const Cell*> args) {
  const i32 index = find(name);
  if (index == 0) return nullptr;
  const Cell word = word::load(name);
  stack::mark_native(&word);
  for (const Cell* a : args) stack::push(a);
  code(index)();
  stack::unwind();  // the result becomes the caller's top cell
  return stack::get_top();
}

}  // namespace zel::routines
