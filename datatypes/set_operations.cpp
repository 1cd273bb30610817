// unique, union, intersect, exclude and difference on blocks and strings.
#include "datatypes/set_operations.h"

#include "datatypes/block.h"
#include "datatypes/series.h"
#include "datatypes/series_support.h"
#include "datatypes/string.h"
#include "evaluator/actions.h"
#include "evaluator/stack.h"
#include "runtime/case_folding.h"

namespace zel::set_operations {

namespace {

i32 record_size(Cell* skip) {
  if (!stack::present_q(skip)) return 1;
  if (type_of(skip) != TYPE_INTEGER || static_cast<i32>(skip->data2) < 1) {
    series_errors::invalid_refine_arg("skip", skip);
  }
  return static_cast<i32>(skip->data2);
}

struct Pass {
  Cell* from;
  Cell* against;  // null: nothing tested
  bool keep_found;
};

i32 passes_of(i32 operation, Cell* set1, Cell* set2, Pass* out) {
  switch (operation) {
    case UNION: out[0] = {set1, nullptr, false}; out[1] = {set2, nullptr, false}; return 2;
    case INTERSECT: out[0] = {set1, set2, true}; return 1;
    case EXCLUDE: out[0] = {set1, set2, false}; return 1;
    case DIFFERENCE: out[0] = {set1, set2, false}; out[1] = {set2, set1, false}; return 2;
    default: out[0] = {set1, nullptr, false}; return 1;
  }
}

// Whether the key equals the first cell of a record of the block from `from` on.
bool key_in_block_q(Cell* block, i32 from, i32 step, Cell* key, bool case_) {
  const bool nested = block::any_block_q(type_of(key));
  const i32 op = nested ? actions::FIND : (case_ ? actions::STRICT_EQUAL : actions::EQUAL);
  const i32 length = series::abs_length_q(block);
  for (i32 i = from; i < length; i += step) {
    if (series_compare::values(block::zs_abs_at(block, i), key, op) == 0) return true;
  }
  return false;
}

}  // namespace

Cell* on_blocks(Cell* set1, Cell* set2, bool case_, Cell* skip, i32 operation) {
  const i32 size = record_size(skip);
  series::clamp_head(set1);
  if (operation != UNIQUE) series::clamp_head(set2);
  const bool hash = type_of(set1) == TYPE_HASH ||
                    (operation != UNIQUE && type_of(set2) == TYPE_HASH);
  i32 room = series::get_length(set1, false);
  if (operation == UNION) room += series::get_length(set2, false);
  Cell* result = block::push_only_star(room < 1 ? 1 : room);
  Pass passes[2];
  const i32 n = passes_of(operation, set1, set2, passes);
  for (i32 p = 0; p < n; ++p) {
    const Pass& pass = passes[p];
    const i32 length = series::abs_length_q(pass.from);
    for (i32 i = series::head_index(pass.from); i < length; i += size) {
      Cell* key = block::zs_abs_at(pass.from, i);
      if (pass.against != nullptr &&
          key_in_block_q(pass.against, series::head_index(pass.against), size, key, case_) !=
              pass.keep_found) {
        continue;
      }
      if (key_in_block_q(result, 0, size, key, case_)) continue;
      const i32 cells = length - i < size ? length - i : size;
      for (i32 k = 0; k < cells; ++k) block::append_cell(result, block::zs_abs_at(pass.from, i + k));
    }
  }
  *set1 = Cell{hash ? static_cast<u32>(TYPE_HASH) : static_cast<u32>(TYPE_BLOCK), 0,
               result->data2, 0};
  stack::pop(1);
  return set1;
}

Cell* on_strings(Cell* set1, Cell* set2, bool case_, Cell* skip, i32 operation) {
  const i32 size = record_size(skip);
  string::zs_head(set1);
  if (operation != UNIQUE) string::zs_head(set2);
  i32 room = string::zs_length_q(set1);
  if (operation == UNION) room += string::zs_length_q(set2);
  Cell* result = stack::alloc_slot();
  string::make_at_unit(result, room < 1 ? 1 : room, 1);
  Pass passes[2];
  const i32 n = passes_of(operation, set1, set2, passes);
  for (i32 p = 0; p < n; ++p) {
    const Pass& pass = passes[p];
    const i32 length = string::abs_length_q(pass.from);
    for (i32 i = static_cast<i32>(pass.from->data1); i < length; i += size) {
      const u32 c = string::char_at(pass.from, i);
      if (pass.against != nullptr &&
          string::find_char_skip(pass.against, c, size, case_) != pass.keep_found) {
        continue;
      }
      if (string::find_char_skip(result, c, size, case_)) continue;
      const i32 units = length - i < size ? length - i : size;
      for (i32 k = 0; k < units; ++k) string::append_char_to(result, string::char_at(pass.from, i + k));
    }
  }
  set1->data1 = 0;
  set1->data2 = result->data2;
  set1->data3 = 0;
  stack::pop(1);
  return set1;
}

Cell* do_block_set_op(bool case_, Cell* skip, i32 operation) {
  return on_blocks(stack::argument(0), stack::argument(1), case_, skip, operation);
}

Cell* do_string_set_op(bool case_, Cell* skip, i32 operation) {
  return on_strings(stack::argument(0), stack::argument(1), case_, skip, operation);
}

}  // namespace zel::set_operations
