// tag! literal output ("<", the characters, ">", no escaping) and registration.
#include "datatypes/tag.h"

#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/stack.h"

namespace zel::tag {

namespace {

i32 mold(Cell* value, Cell* out, bool, bool, bool, Cell* part, i32 budget, i32) {
  return form(value, out, part, budget);
}

}  // namespace

Cell* push(const Cell* value) { return stack::push(value); }

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  string::append_char_to(out, '<');
  const i32 length = string::zs_length_q(value);
  string::concatenate(out, value, -1, 0, true, 0);
  string::append_char_to(out, '>');
  return budget - length - 2;
}

void init() {
  using datatype::absent;
  using datatype::inherit;
  datatype::register_(
      TYPE_TAG, TYPE_STRING, "tag!",
      datatype::entries(
          {{Slot::form, &form},       {Slot::mold, &mold},      {Slot::make, inherit},
           {Slot::reflect, inherit},  {Slot::to, inherit},      {Slot::eval_path, inherit},
           {Slot::compare, inherit},  {Slot::append, inherit},  {Slot::at, inherit},
           {Slot::back, inherit},     {Slot::change, inherit},  {Slot::clear, inherit},
           {Slot::copy, inherit},     {Slot::find, inherit},    {Slot::head, inherit},
           {Slot::head_q, inherit},   {Slot::index_q, inherit}, {Slot::insert, inherit},
           {Slot::length_q, inherit}, {Slot::move, inherit},    {Slot::next, inherit},
           {Slot::pick, inherit},     {Slot::poke, inherit},    {Slot::put, inherit},
           {Slot::remove, inherit},   {Slot::reverse, inherit}, {Slot::select, inherit},
           {Slot::skip, inherit},     {Slot::swap, inherit},    {Slot::tail, inherit},
           {Slot::tail_q, inherit},   {Slot::take, inherit},    {Slot::modify, inherit}},
          absent));
}

}  // namespace zel::tag
