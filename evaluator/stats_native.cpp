// stats: the bytes in use, or with /info the detail block of the memory walk. /show hands the
// detail to the boot library's printer, which does not exist here.
#include "datatypes/block.h"
#include "evaluator/memory_stats.h"
#include "evaluator/number_args.h"
#include "evaluator/stack.h"
#include "evaluator/value_natives.h"
#include "runtime/fire.h"

namespace zel::natives {

void stats_star(bool, const i32* refinements) {
  Cell* const args = stack::arguments();
  if (refinements[0] != -1) fire(ErrorCategory::internal, internal_error::not_done);
  if (refinements[1] != -1) {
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
