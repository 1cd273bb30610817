// ref! literal output and registration.
#include "datatypes/ref.h"

#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/stack.h"

namespace zel::ref {

Cell* push(const Cell* value) { return stack::push(value); }

i32 mold(Cell* value, Cell* out, bool, bool, bool, Cell*, i32 budget, i32) {
  string::append_char_to(out, '@');
  const i32 length = string::zs_length_q(value);
  string::concatenate(out, value, -1, 0, true, 0);
  return budget - length - 1;
}

void init() {
  using datatype::absent;
  using datatype::inherit;
  datatype::register_(
      TYPE_REF, TYPE_STRING, "ref!",
      datatype::entries(
          {{Slot::mold, &mold},     {Slot::make, inherit},     {Slot::reflect, inherit},
           {Slot::to, inherit},     {Slot::form, inherit},     {Slot::compare, inherit},
           {Slot::at, inherit},     {Slot::back, inherit},     {Slot::change, inherit},
           {Slot::clear, inherit},  {Slot::copy, inherit},     {Slot::find, inherit},
           {Slot::head, inherit},   {Slot::head_q, inherit},   {Slot::index_q, inherit},
           {Slot::insert, inherit}, {Slot::length_q, inherit}, {Slot::move, inherit},
           {Slot::next, inherit},   {Slot::pick, inherit},     {Slot::poke, inherit},
           {Slot::remove, inherit}, {Slot::reverse, inherit},  {Slot::select, inherit},
           {Slot::skip, inherit},   {Slot::swap, inherit},     {Slot::tail, inherit},
           {Slot::tail_q, inherit}, {Slot::take, inherit},     {Slot::modify, inherit}},
          absent));
}

}  // namespace zel::ref
