// percent!: constructors, the percentage text and the registration under float!.
#include "datatypes/percent.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/float.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/stack.h"
#include "services/lexer_state.h"
#include "services/lexer_tables.h"

namespace zel::percent {

double get(const Cell* cell) { return float_::get(cell); }

Cell* make_at(Cell* cell, double value) {
  cell->header = TYPE_PERCENT;
  float_::set(cell, value);
  return cell;
}

// Replaces the whole cell, header included; the low word goes into payload word 2 and the high
// into word 3, the float layout's order.
Cell* make_at_raw(Cell* cell, u32 high, u32 low) {
  *cell = Cell{TYPE_PERCENT, 0, low, high};
  return cell;
}

Cell* make_in(Cell* block, u32 high, u32 low) {
  return make_at_raw(block::alloc_tail(block), high, low);
}

Cell* push(double value) {
  Cell c{};
  return stack::push(make_at(&c, value));
}

Cell* push_raw(u32 high, u32 low) {
  Cell c{};
  return stack::push(make_at_raw(&c, high, low));
}

// The value is written into the cell at the arguments base.
Cell* box(double value) { return make_at(stack::arguments(), value); }

i32 form(Cell* value, Cell* out, Cell*, i32 budget) {
  // The fraction is scaled to a percentage before forming, so 0.5 is formed from 50.0 in the
  // PERCENT style. The part argument is not used, and the budget drops by the whole text length.
  const char* text = float_::form_float(get(value) * 100.0, float_::PERCENT);
  const i32 n = static_cast<i32>(std::strlen(text));
  string::concatenate_literal_part(out, text, n);
  return budget - n;
}

namespace {

// The lexer's loader of percent literals: the scanner gives the fraction ("50%" is 0.5).
void load_percent(lexer::LexerState& state, const lexer::Token&, const lexer::Scanned& scanned) {
  Cell* c = cell::set_type(lexer::new_cell(state), TYPE_PERCENT);
  float_::set(c, scanned.number);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  return form(value, out, args.part, budget);
}

}  // namespace

void init() {
  // percent! is registered as a float! child with its own form and mold and the number subtype
  // slots for the rest. Percent tokens from the lexer are loaded by load_percent.
  datatype::register_(
      TYPE_PERCENT, TYPE_FLOAT, "percent!",
      datatype::entries({{Slot::form, &form}, {Slot::mold, &mold}}, datatype::kNumberSubtypeSlots));
  lexer::set_loader(lexer::T_PERCENT, load_percent);
}

}  // namespace zel::percent
