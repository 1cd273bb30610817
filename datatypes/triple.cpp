// triple!: its text "make triple! [a b c]" and the registration.
#include "datatypes/triple.h"

#include <cstring>

#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"

namespace zel::triple {

namespace {

// The three payload words are read as signed, for example "make triple! [1 -2 3]". Each text is
// appended as soon as it is made, and the budget falls by the total count.
i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  i32 n = 0;
  const auto put = [&](const char* text) {
    string::concatenate_literal(out, text);
    n += static_cast<i32>(std::strlen(text));
  };
  put("make triple! [");
  put(integer::form_c(static_cast<i32>(value->data1)));
  put(" ");
  put(integer::form_c(static_cast<i32>(value->data2)));
  put(" ");
  put(integer::form_c(static_cast<i32>(value->data3)));
  put("]");
  return budget - n;
}

// Molding writes the same text as forming; the part argument is ignored.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

}  // namespace

// No parent type. Only form and mold are filled in, and every other slot is left absent.
void init() {
  datatype::register_(TYPE_TRIPLE, 0, "triple!",
                      datatype::entries({{Slot::form, &form}, {Slot::mold, &mold}},
                                        datatype::absent));
}

}  // namespace zel::triple
