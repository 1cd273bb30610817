// Back-traces of errors (stack_trace.h).
#include "datatypes/stack_trace.h"

#include "datatypes/string.h"
#include "datatypes/word.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::stack {

namespace {

// Names written `<...>` stand for no word a user could call.
bool role_name_q(u32 symbol) {
  // Looks up the symbol's spelling. It is a role name when the spelling is non-empty and starts
  // with '<'.
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(symbol), &length);
  return length > 0 && name[0] == '<';
}

}  // namespace

std::vector<u32> traced_symbols(i32 level, i32 end) {
  std::vector<u32> symbols;
  // `end` is clamped to 0..kFrames. For example, -3 reads no frames, and any value above kFrames
  // reads the whole buffer.
  const i32 limit = end < 0 ? 0 : (end > kFrames ? kFrames : end);
  for (i32 i = 0; i < limit; ++i) {
    // Frames are read upward from the bottom of the frame buffer, so symbols come out oldest call
    // first.
    const Frame* f = record.cbottom + i;
    // Frames without a symbol are skipped.
    if (f->symbol == 0 || role_name_q(f->symbol)) continue;
    // At level 1 or below only FUNCTION frames are kept. Higher levels keep every named frame.
    if (level <= 1 && frame_type(f) != FUNCTION) continue;
    symbols.push_back(f->symbol);
  }
  return symbols;
}

void trace_words(i32 level, Cell* block, i32 end) {
  for (const u32 symbol : traced_symbols(level, end)) {
    // Each symbol is appended to the block as a word through make_in.
    word::make_in(static_cast<i32>(symbol), block);
  }
}

i32 trace_text(i32 level, i32 end, Cell* out, i32 budget) {
  for (const u32 symbol : traced_symbols(level, end)) {
    // The word cell is built with kNoWordIndex and rooted while it is formed.
    Cell name{TYPE_WORD, 0, symbol, kNoWordIndex};
    CellRoot keep(name);
    // form answers the budget left after what it wrote.
    budget = word::form(&name, out, stack::arguments(), budget);
    string::append_char_to(out, ' ');
    // One more is taken off for the space.
    --budget;
  }
  return budget;
}

}  // namespace zel::stack
