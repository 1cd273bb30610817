// Filling a caught error's call trace from the frames below its raise point.
#include "evaluator/error_trace.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/object.h"
#include "datatypes/word.h"
#include "evaluator/stack.h"
#include "evaluator/word_access.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"

namespace zel::error {

namespace {

// system/state/<name>, or null when the system object or the field is missing.
Cell* state_field(const char* name) {
  const Cell system_word = word::load("system");
  const Cell* system = context::get_address(&system_word);
  if (type_of(system) != TYPE_OBJECT) return nullptr;
  const Cell state_word = word::load("state");
  const Cell* state = object::get_field(system, &state_word);
  if (state == nullptr || type_of(state) != TYPE_OBJECT) return nullptr;
  const Cell w = word::load(name);
  return object::get_field(state, &w);
}

i32 trace_level() {
  const Cell* v = state_field("stack-trace");
  return v && type_of(v) == TYPE_INTEGER && static_cast<i32>(v->data2) > 0
             ? static_cast<i32>(v->data2)
             : 1;
}

// The value the frame's name has in the frame's name context, or null when it has none now.
const Cell* name_value(const stack::Frame* f) {
  if (f->name_context == 0) return nullptr;
  const i32 i = context::find_word(f->name_context, static_cast<i32>(f->symbol), false);
  if (i < 0) return nullptr;
  const Cell* values = interpreter::context_values(interpreter::context_cell(f->name_context));
  if (values == nullptr) return nullptr;
  return values + i;
}

bool skipped(u32 symbol) {
  return symbol == 0 || symbol == stack::record.roles.body || symbol == stack::record.roles.anon;
}

// The frames from the bottom up to `depth` (excluded) whose name holds a function! (every named
// frame with a level above 1), each as its global word, appended to `out`.
void trace_words(i32 level, Cell* out, i32 depth) {
  const addr_t global = context::global();
  for (i32 k = 0; k < depth && k < stack::kFrames; ++k) {
    const stack::Frame* f = stack::record.cbottom + k;
    if (skipped(f->symbol)) continue;
    if (level <= 1) {
      const Cell* v = name_value(f);
      if (v == nullptr || type_of(v) != TYPE_FUNCTION) continue;
    }
    const i32 i = context::find_word(global, static_cast<i32>(f->symbol), false);
    const Cell w{TYPE_WORD, i < 0 ? 0 : global, f->symbol, static_cast<u32>(i)};
    block::append_cell(out, &w);
  }
}

}  // namespace

void fill_stack(Cell* error) {
  if (type_of(error) != TYPE_ERROR) return;
  const Cell* position = field(error, STACK);
  if (type_of(position) != TYPE_INTEGER) return;
  const i32 depth = static_cast<i32>(position->data2);
  CellRoot error_root(*error);
  Cell calls{};
  block::make_at(&calls, 20);
  CellRoot calls_root(calls);
  trace_words(trace_level(), &calls, depth);
  *field(error, STACK) = calls;
  const Cell* files = state_field("source-files");
  if (files && type_of(files) == TYPE_BLOCK && block::zs_length_q(files) > 0) {
    Cell source = *files;
    CellRoot source_root(source);
    const Cell* copy = block::copy_cells(&source, false, false);
    *field(error, FILES) = *copy;
  }
}

}  // namespace zel::error
