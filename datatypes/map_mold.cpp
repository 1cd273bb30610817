// map! literal output: "#[" and the live pairs, one per line at the next indentation level (on
// one line with /flat), "]"; form and mold/only write the pairs alone, one per line, and /only
// drops only the map's own brackets, never those of the values inside.
#include "datatypes/action_entries.h"
#include "datatypes/block_mold.h"
#include "datatypes/map.h"
#include "datatypes/string.h"
#include "runtime/cycle_stack.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::map {

namespace {

struct BodyStyle {
  MoldArgs args;  // each key and value is molded with the map's refinements but /only
  bool indenting;
  i32 level;  // the pairs' indentation level, and the level their values are molded at
  bool formed;
};

// Writes the live pairs; answers the budget left and sets `wrote`.
i32 form_body(Cell* map, Cell* out, const BodyStyle& style, i32 budget, bool& wrote) {
  const bool limited = stack::present_q(style.args.part);
  wrote = false;
  // Removed pairs at the end take no separator after the last live one.
  i32 end = pair_cells(map);
  while (end > 0 && pairs_at(map, end - 1)->header == 0) end -= 2;
  for (i32 i = 0; i < end; i += 2) {
    if (pairs_at(map, i + 1)->header == 0) continue;
    wrote = true;
    if (style.indenting) budget = zel::mold::indent(out, style.level, budget);
    Cell* key = stack::push(pairs_at(map, i));
    Cell* value = stack::push(pairs_at(map, i + 1));
    budget = actions::mold(key, out, style.args, budget, style.level);
    string::append_char_to(out, ' ');
    budget = actions::mold(value, out, style.args, budget - 1, style.level);
    stack::pop(2);
    if (style.indenting || i + 2 < end) {
      string::append_char_to(out, style.args.flat && !style.formed ? ' ' : '\n');
      budget -= 1;
    }
    if (limited && budget < 1) break;
  }
  return budget;
}

}  // namespace

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  if (cycles::detect_q(value, out, &budget, true)) return budget;
  Cell map = *value;
  const CellRoot keep(map);
  if (!args.only) {
    string::concatenate_literal(out, "#[");
    budget -= 2;
  }
  const bool indenting = !args.flat && !args.only;
  if (size(&map) > 0 && indenting) {
    string::append_char_to(out, '\n');
    budget -= 1;
  }
  cycles::push(map.data2);
  bool wrote = false;
  // /only drops the map's own brackets, and with them the pairs' indentation, so a nested value
  // is written at the map's level; the values keep their own brackets.
  const BodyStyle style{args.nested(), indenting, indenting ? indent + 1 : indent, false};
  budget = form_body(&map, out, style, budget, wrote);
  cycles::pop();
  if (!args.only) {
    // Only a map written over lines closes at its level's indentation: with /flat the "]"
    // follows the last pair on its line, however deep the map stands.
    if (wrote && indenting && indent > 0) budget = zel::mold::indent(out, indent, budget);
    string::append_char_to(out, ']');
    budget -= 1;
  }
  return budget;
}

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  if (cycles::detect_q(value, out, &budget, false)) return budget;
  Cell map = *value;
  const CellRoot keep(map);
  cycles::push(map.data2);
  bool wrote = false;
  budget = form_body(&map, out, BodyStyle{MoldArgs{.part = part}, false, 0, true}, budget, wrote);
  cycles::pop();
  return budget;
}

}  // namespace zel::map
