// Issue values: making them from names, words and strings, and comparing them.
#include "datatypes/issue.h"

#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "datatypes/symbol.h"
#include "datatypes/word.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::issue {

namespace {

// Issues made from text are bound to the global context with the no-word index.
Cell of_symbol(i32 symbol) {
  return Cell{TYPE_ISSUE, context::global(), static_cast<u32>(symbol), kNoWordIndex};
}

}  // namespace

// The symbol is made before the cell is written, so cell is set only once the name has its symbol.
Cell* make_at(Cell* cell, const char* name) {
  const i32 symbol = symbol::make(name);
  *cell = of_symbol(symbol);
  return cell;
}

// Appends the new issue at the tail of block's series and returns the appended cell.
Cell* make_in(const char* name, Cell* block) {
  const Cell c = of_symbol(symbol::make(name));
  Cell* slot = series::alloc_tail_cell(memory::buffer_of(block->data2));
  *slot = c;
  return slot;
}

Cell* load(const char* name) {
  Cell* slot = stack::alloc_slot();
  *slot = Cell{TYPE_UNSET, 0, 0, 0};
  return make_at(slot, name);
}

// Payloads are kept and only the type changes, so a word cell keeps its symbol and binding.
Cell* push(const Cell* cell) {
  Cell* slot = stack::push(cell);
  cell::set_type(slot, TYPE_ISSUE);
  return slot;
}

Cell* make(Cell* prototype, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  // A word type keeps its symbol, binding and index; only the header becomes the asked type.
  if (word::any_word_q(t)) {
    Cell result = *spec;
    result.header = static_cast<u32>(type);
    return stack::push(&result);
  }
  if (t == TYPE_STRING || t == TYPE_CHAR) {
    Cell* text = stack::push(spec);
    // A char becomes a 4-unit string holding that code point, so char 65 gives the text "A" and
    // the issue #A.
    if (t == TYPE_CHAR) {
      const u32 cp = spec->data2;
      string::make_at(text, 4);
      string::append_char_to(text, cp);
    } else if (series::head_index(text) > 0) {
      series::copy(text, text, nullptr, false, nullptr);
    }
    const i32 symbol = symbol::make_from_string(text, -1);
    *text = of_symbol(symbol);
    text->header = static_cast<u32>(type);
    return text;
  }
  // Other specs go through word's make; the header is then forced to the asked type.
  Cell* result = word::make(prototype, spec, type);
  result->header = static_cast<u32>(type);
  return result;
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  // A second value that is not an issue answers -2; two issues compare as words.
  if (type_of(value2) != TYPE_ISSUE) return -2;
  return word::compare(value1, value2, op);
}

void init() {
  using datatype::inherit;
  // Registered under word!, with make serving for to as well and form taken through inherit.
  datatype::register_(TYPE_ISSUE, TYPE_WORD, "issue!",
                      datatype::entries({{Slot::make, &make},
                                         {Slot::to, &make},
                                         {Slot::form, inherit},
                                         {Slot::mold, &word::mold},
                                         {Slot::compare, &compare}},
                                        datatype::absent));
}

}  // namespace zel::issue
