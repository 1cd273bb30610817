// Unbound word cells made from names, for error arguments.
#include "datatypes/names.h"

#include <cstring>

#include "runtime/symbols.h"

namespace zel::names {

Cell word(const char* name, u32 type) {
  const i32 symbol = symbol_table::make(name, static_cast<i32>(std::strlen(name)));
  return Cell{type, 0, static_cast<u32>(symbol), kNoWordIndex};
}

}  // namespace zel::names
