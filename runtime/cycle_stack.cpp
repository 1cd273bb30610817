// The cycle stack and the placeholders written for values met again while molding or forming.
#include "runtime/cycle_stack.h"

#include <array>
#include <cstring>

#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/series.h"

namespace zel::cycles {

namespace {

// Entries below `top` are the live stack; slots above it hold stale nodes that are never read.
std::array<u32, kCapacity> entries{};
int top = 0;

const char* mold_placeholder(u32 type) {
  switch (type) {
    case TYPE_BLOCK: case TYPE_HASH: return "[...]";
    case TYPE_PAREN: return "(...)";
    case TYPE_MAP: return "#[...]";
    case TYPE_OBJECT: return "make object! [...]";
    default: return "...";
  }
}

// Appends ASCII text at the tail of a string of any unit width (ASCII fits every unit).
void append_ascii(Cell* out, const char* text) {
  // The tail grows by n units times the unit width: "[...]" on a string of 2-byte units takes 10
  // bytes.
  const u32 n = static_cast<u32>(std::strlen(text));
  const u32 unit = memory::unit_of(memory::series_of(out->data2));
  const addr_t at = series::alloc_tail_bytes(memory::buffer_of(out->data2), static_cast<i32>(n * unit));
  u8* p = arena::at(at);
  for (u32 i = 0; i < n; ++i) {
    const u32 c = static_cast<u8>(text[i]);
    if (unit == 1) p[i] = static_cast<u8>(c);
    else if (unit == 2) reinterpret_cast<u16*>(p)[i] = static_cast<u16>(c);
    else reinterpret_cast<u32*>(p)[i] = c;
  }
}

}  // namespace

// The node is stored before the check, so the push that makes `top` reach kCapacity empties the
// stack before raising the error, and the walk that raised it leaves nothing behind.
void push(u32 node) {
  entries[static_cast<size_t>(top++)] = node;
  if (top == kCapacity) {
    reset();
    fire(ErrorCategory::internal, internal_error::too_deep);
  }
}

void pop() {
  if (top > 0) --top;
}

// A negative `n` pops nothing and one past the depth empties the stack: with a depth of 3,
// `pop_n(5)` leaves 0.
void pop_n(int n) { top = n >= top ? 0 : top - (n > 0 ? n : 0); }

void reset() { top = 0; }

// A linear scan from the bottom, which stays cheap because walks rarely nest deeply.
bool find_q(u32 node) {
  for (int i = 0; i < top; ++i) {
    if (entries[static_cast<size_t>(i)] == node) return true;
  }
  return false;
}

bool detect_q(const Cell* value, Cell* out, i32* budget, bool mold) {
  const u32 type = type_of(value);
  // An object is keyed by its context in `data1`; every other type by its series in `data2`.
  if (!find_q(type == TYPE_OBJECT ? value->data1 : value->data2)) return false;
  const char* text = mold ? mold_placeholder(type) : "...";
  append_ascii(out, text);
  *budget -= static_cast<i32>(std::strlen(text));
  return true;
}

void forward_nodes() {
  for (int i = 0; i < top; ++i) {
    entries[static_cast<size_t>(i)] = collector::forward_node(entries[static_cast<size_t>(i)]);
  }
}

int depth() { return top; }

}  // namespace zel::cycles
