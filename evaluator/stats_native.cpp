// stats: the bytes in use, or with /info the detail block of the memory walk. /show hands that
// block to the boot library's printer `show-memory-stats`; before the library has defined it
// there is no printer and /show is not available.
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/word.h"
#include "evaluator/callbacks.h"
#include "evaluator/memory_stats.h"
#include "evaluator/number_args.h"
#include "evaluator/value_natives.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::natives {

namespace {

void show_detail(Cell* args) {
  const Cell name = word::load("show-memory-stats");
  Cell printer = *context::get_address(&name);
  if (type_of(&printer) != TYPE_FUNCTION) {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  CellRoot printer_root(printer);
  Cell* detail = stack::push(args);
  block::make_at(detail, 5);
  memory_stats::detail(detail);
  Cell data = *detail;
  CellRoot data_root(data);
  callbacks::call(&printer, "show-memory-stats", {&data}, 0);
  args[0] = constants::unset_value;
}

}  // namespace

void stats_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  if (refinements[0] != -1) {
    show_detail(args);
  } else if (refinements[1] != -1) {
    Cell* b = stack::push(args);
    block::make_at(b, 5);
    memory_stats::detail(b);
    args[0] = *b;
  } else {
    const double v = memory_stats::in_use();
    if (v <= 2147483647.0) args[0] = Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0};
    else numbers::set_float(args, v);
  }
  stack::keep();
}

}  // namespace zel::natives
