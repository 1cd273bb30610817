// binary! storage: making and loading binaries, head and length, growing at the tail or at a
// position, and the byte comparison shared by compare, find and PARSE.
#include "datatypes/binary.h"

#include <cstring>

#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"

namespace zel::binary {

namespace {

// The cell's payload 2 names the node. Its buffer gives the offset of the first byte and the tail.
SeriesBuffer* buf(const Cell* value) { return memory::series_of(value->data2); }
// Counts from the buffer's first byte and ignores the head, so values sharing the buffer answer
// alike.
i32 abs_length(const Cell* value) {
  return static_cast<i32>(buf(value)->tail - buf(value)->offset);
}

// binary! is read directly. The other types are read by `value_bytes` as their UTF-8 text.
bool byte_comparable_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_BINARY || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

// For these op codes, `compare_bytes` answers at once on identical values and on different
// lengths.
bool equality_op_q(i32 op) { return op == 0 || op == 1 || op == 2 || op == 12; }

}  // namespace

// The cell reads as unset while the allocation, which may run the collector, is under way.
// Capacity 0 still gets 16 bytes.
Cell* make_at(Cell* cell, i32 capacity) {
  cell->header = TYPE_UNSET;
  const addr_t node = memory::alloc_bytes(capacity == 0 ? 16 : capacity);
  *cell = Cell{TYPE_BINARY, 0, node, 0};
  return cell;
}

// The binary is built in a stack slot so that it stays rooted while `block::alloc_tail` allocates.
// It is then copied to the block's new last cell, the slot is popped, and the block cell is
// answered.
Cell* load_in(const u8* bytes, i32 count, Cell* block) {
  Cell* made = make_at(stack::alloc_slot(), count);
  if (count > 0) std::memcpy(arena::at(buf(made)->offset), bytes, static_cast<size_t>(count));
  buf(made)->tail = buf(made)->offset + static_cast<u32>(count);
  if (block == nullptr) return made;
  Cell* target = block::alloc_tail(block);
  *target = *made;
  stack::pop(1);
  return target;
}

Cell* load(const u8* bytes, i32 count) { return load_in(bytes, count, nullptr); }

// A head past the tail is written back as the tail: 10 bytes with head 12 sets head 10 and answers
// 0. A head that reads negative as i32 counts as 0 but is left as stored.
i32 length_from_head(Cell* value) {
  const i32 length = abs_length(value);
  if (static_cast<i32>(value->data1) > length) value->data1 = static_cast<u32>(length);
  const i32 head = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  return length - head;
}

addr_t head_address(Cell* value) {
  // Called for its clamping of the stored head, so the address below never lies past the tail.
  length_from_head(value);
  const i32 head = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  return buf(value)->offset + static_cast<u32>(head);
}

// The position counts from the buffer's first byte, not from the head.
u8 abs_byte_at(const Cell* value, i32 position) {
  return *arena::at(buf(value)->offset + static_cast<u32>(position));
}

addr_t append_bytes(Cell* value, const u8* bytes, i32 count) {
  u32 node = value->data2;
  // Keeps the node alive while `alloc_tail_bytes` grows it. The answered address is where the
  // copied bytes begin.
  const NodeRoot keep(node);
  const addr_t at = series::alloc_tail_bytes(memory::buffer_of(node), count);
  if (count > 0) std::memcpy(arena::at(at), bytes, static_cast<size_t>(count));
  return at;
}

addr_t insert_bytes(Cell* value, i32 offset, const u8* bytes, i32 count) {
  u32 node = value->data2;
  const NodeRoot keep(node);
  // The head is taken as a distance before growing, since `expand_series_copy` may move the
  // buffer. `offset` counts from the head.
  const i32 head = static_cast<i32>(head_address(value) - buf(value)->offset);
  addr_t b = memory::buffer_of(node);
  if (memory::buffer(b)->tail + static_cast<u32>(count) > memory::data_end(b)) {
    const SeriesBuffer* s = memory::buffer(b);
    const i64 used = static_cast<i64>(s->tail) - s->offset;
    b = memory::expand_series_copy(b, memory::grown_size(s->size, used + count));
  }
  SeriesBuffer* s = memory::buffer(b);
  const addr_t at = s->offset + static_cast<u32>(head + offset);
  // Bytes from the insertion point to the tail move right by `count` to open the gap.
  std::memmove(arena::at(at + static_cast<u32>(count)), arena::at(at), s->tail - at);
  if (count > 0) std::memcpy(arena::at(at), bytes, static_cast<size_t>(count));
  s->tail += static_cast<u32>(count);
  return at;
}

void append_int(i32 v, Cell* value) {
  SeriesBuffer* s = buf(value);
  u8* p = arena::at(s->tail);
  const u32 u = static_cast<u32>(v);
  p[0] = static_cast<u8>(u >> 24);
  p[1] = static_cast<u8>(u >> 16);
  p[2] = static_cast<u8>(u >> 8);
  p[3] = static_cast<u8>(u);
  s->tail += 4;
}

// Only integer! and char! are accepted. Their payload's low byte is stored, so 300 stores 44.
void set_byte(addr_t address, const Cell* value) {
  if (type_of(value) != TYPE_INTEGER && type_of(value) != TYPE_CHAR) {
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::invalid_arg, &v);
  }
  *arena::at(address) = static_cast<u8>(value->data2);
}

// Answers -2 when `b` has no bytes to compare. Otherwise it answers -1, 0 or 1. Op 9 tests
// identity only: the same node and the same head.
i32 compare_bytes(Cell* a, Cell* b, i32 op, bool match) {
  if (!byte_comparable_q(type_of(b))) return -2;
  const bool same = a->data2 == b->data2 && a->data1 == b->data1;
  if (op == 9) return same ? 0 : -1;
  if (same && equality_op_q(op)) return 0;
  // The other side's bytes: a string type compares through its UTF-8 text.
  const std::vector<u8> right =
      type_of(b) == TYPE_BINARY ? std::vector<u8>(arena::at(head_address(b)),
                                                  arena::at(head_address(b)) + length_from_head(b))
                                : value_bytes(b, 0, false, Conversion::write);
  const i32 la = length_from_head(a);
  const i32 lb = static_cast<i32>(right.size());
  const u8* pa = arena::at(head_address(a));
  i32 n = la < lb ? la : lb;
  // Match mode asks whether `b` is a prefix of `a`. An empty `b` answers 0 for ops 0, 2 and 12,
  // and a shorter `a` answers 1. Otherwise only `lb` bytes are compared: "abcd" against "ab" gives
  // 0.
  if (match) {
    if (lb == 0) return (op == 0 || op == 2 || op == 12) ? 0 : 1;
    if (la < lb) return 1;
    n = lb;
  } else if (la != lb && equality_op_q(op)) {
    return 1;
  }
  for (i32 i = 0; i < n; ++i) {
    if (pa[i] != right[static_cast<size_t>(i)])
      return pa[i] < right[static_cast<size_t>(i)] ? -1 : 1;
  }
  if (match || la == lb) return 0;
  // Equal bytes over the shorter length leave the shorter value as the lesser.
  return la < lb ? -1 : 1;
}

bool match_q(Cell* binary, Cell* rule, i32 op) {
  const u32 t = type_of(rule);
  if (t == TYPE_CHAR) {
    // The char's code point must equal the first byte, so a char above 255 never matches.
    return length_from_head(binary) > 0 && *arena::at(head_address(binary)) == rule->data2;
  }
  if (!byte_comparable_q(t)) return false;
  return compare_bytes(binary, rule, op, true) == 0;
}

// An empty binary matches no bitset. Otherwise only its first byte is tested.
bool match_bitset_q(Cell* binary, Cell* bitset) {
  if (length_from_head(binary) <= 0) return false;
  return bitset::member_q(bitset, *arena::at(head_address(binary)));
}

}  // namespace zel::binary
