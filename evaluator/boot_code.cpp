// Flagging the code loaded from the boot sources.
#include "evaluator/boot_code.h"

#include "datatypes/block.h"
#include "evaluator/code_access.h"

namespace zel::boot_code {

namespace {

bool code_q(u32 t) { return t == TYPE_BLOCK || t == TYPE_PAREN || block::path_q(t); }

}  // namespace

void mark(const Cell* block) {
  memory::set_series_flags(block->data2, series_flag::boot_code);
  const i32 n = interpreter::tail_index(block);
  for (i32 i = 0; i < n; ++i) {
    const Cell* c = interpreter::cell_at(block, i);
    if (code_q(type_of(c)) && !is(c)) mark(c);
  }
}

}  // namespace zel::boot_code
