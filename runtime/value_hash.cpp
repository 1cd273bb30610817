// Hashes of values by type.
#include "runtime/value_hash.h"

#include <cstring>

#include "runtime/case_folding.h"
#include "runtime/memory.h"
#include "runtime/murmur.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbols.h"

namespace zel::hash {

namespace {

// The header bit holding the money sign; hash_money keeps it only for a non-zero amount.
constexpr u32 kMoneySignFlag = 0x4000;

// first_word and count are 32-bit words from the start of the cell, so (1, 2) hashes words 1-2,
// eight bytes.
u32 hash_payload(const Cell* c, int first_word, int count) {
  return murmur3(reinterpret_cast<const u32*>(c) + first_word, 4 * static_cast<u32>(count));
}

// Signed zeros compare equal (0.0 and -0.0 are strict-equal), so they hash alike: the payload of
// a float!, percent! or time! (one double in words 2-3) or of a point (float32 components in words
// 1-3) is hashed with -0 taken as +0.
u32 hash_double(const Cell* c) {
  double d;
  std::memcpy(&d, reinterpret_cast<const u32*>(c) + 2, sizeof d);
  // -0.0 == 0.0 is true, so this replaces -0.0 with +0.0 and leaves every other value as it is.
  if (d == 0.0) d = 0.0;
  return murmur3(&d, sizeof d);
}

u32 hash_floats(const Cell* c, int count) {
  float f[3];
  std::memcpy(f, reinterpret_cast<const u32*>(c) + 1, 4 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (f[i] == 0.0f) f[i] = 0.0f;
  }
  return murmur3(f, 4 * static_cast<u32>(count));
}

// Any unit other than 1 or 2 reads a full word; hash_string checks the unit before it calls this.
u32 read_unit(addr_t a, u32 unit) {
  switch (unit) {
    case 1: return *arena::at(a);
    case 2: return *arena::as<u16>(a);
    default: return arena::word(a);
  }
}

u32 hash_bytes_of_series(const Cell* c) {
  const SeriesBuffer* s = memory::series_of(c->data2);
  const addr_t head = s->offset + c->data1;
  // data1 is the head offset in bytes; a head at or past the tail hashes as an empty byte run.
  if (head >= s->tail) return murmur3(nullptr, 0);
  return murmur3(arena::at(head), s->tail - head);
}

// The symbol's UTF-8 name with A-Z folded to a-z, as the symbol table hashes names.
u32 hash_symbol(const Cell* c) {
  const SeriesBuffer* s = memory::series_of(c->data3);
  return symbol_table::hash_name(arena::at(s->offset), static_cast<i32>(s->tail - s->offset));
}

u32 hash_tuple(const Cell* c) {
  // Bits 19-22 of the header give the length, so at most 15 bytes are hashed, starting at byte 4
  // of the cell.
  const u32 length = (c->header >> 19) & 0x0F;
  return murmur3(reinterpret_cast<const u8*>(c) + 4, length);
}

// A zero amount (bytes 5-15, after the currency byte, all zero digits) counts as zero whatever
// its sign, so its sign is left out.
u32 hash_money(const Cell* c) {
  Cell normal = *c;
  // Shifting data1 right by 8 drops its low byte, so only the digit bytes are tested.
  const bool zero = (c->data1 >> 8) == 0 && c->data2 == 0 && c->data3 == 0;
  // Every other header bit is dropped, so cells that differ only in other flags hash alike.
  normal.header = TYPE_MONEY | (zero ? 0 : c->header & kMoneySignFlag);
  return murmur3(&normal, sizeof normal);
}

}  // namespace

u32 hash_string(const Cell* string, bool case_sensitive) {
  const SeriesBuffer* s = memory::series_of(string->data2);
  const u32 unit = memory::unit_of(s);
  if (unit != 1 && unit != 2 && unit != 4) {
    runtime::error(runtime::kErrorNoSwitchMatch, reinterpret_cast<std::uintptr_t>(&hash_string));
  }
  Murmur3Blocks blocks;
  u32 count = 0;
  // data1 counts units here, so the head's byte address is offset + data1 x unit.
  for (addr_t a = s->offset + string->data1 * unit; a < s->tail; a += unit, ++count) {
    u32 cp = read_unit(a, unit);
    // Case is changed per code point before it is added, so case variants feed identical blocks.
    if (!case_sensitive) cp = static_cast<u32>(case_::change(static_cast<i32>(cp), true));
    blocks.add(cp);
  }
  // The length is four bytes per code point whatever the unit: "ab" stored at unit 1 or at unit 4
  // feeds 2 blocks and finish(8), so the same text hashes alike in any width.
  return blocks.finish(4 * count);
}

bool hashed_by_node_q(u32 type) {
  switch (type) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_OBJECT: case TYPE_ERROR: case TYPE_HASH:
    case TYPE_MAP: case TYPE_PORT: case TYPE_IMAGE: case TYPE_EVENT:
      return true;
    default:
      // Besides the listed types, every type number from TYPE_NATIVE to TYPE_GET_PATH inclusive
      // counts.
      return type >= TYPE_NATIVE && type <= TYPE_GET_PATH;
  }
}

u32 hash_value(const Cell* c, bool case_sensitive) {
  switch (type_of(c)) {
    // unset! and none! get fixed hashes, -2 and -1 as u32, so all values of each type share one
    // hash.
    case TYPE_UNSET: return static_cast<u32>(-2);
    case TYPE_NONE: return static_cast<u32>(-1);
    case TYPE_DATATYPE: case TYPE_LOGIC: case TYPE_OBJECT: case TYPE_ERROR: case TYPE_PORT:
      return mix_int(c->data1);
    case TYPE_CHAR: case TYPE_INTEGER: case TYPE_MAP: case TYPE_HANDLE: case TYPE_EVENT:
      return mix_int(c->data2);
    case TYPE_NATIVE: case TYPE_ACTION:
      return mix_int(c->data3);
    case TYPE_WORD: case TYPE_SET_WORD: case TYPE_LIT_WORD: case TYPE_GET_WORD:
    case TYPE_REFINEMENT: case TYPE_ISSUE:
      // Words hash by the id symbol_table::resolve returns for data2, not by data2 itself, so ids
      // that resolve alike share a hash.
      return mix_int(static_cast<u32>(symbol_table::resolve(static_cast<i32>(c->data2))));
    case TYPE_SYMBOL: return hash_symbol(c);
    case TYPE_STRING: case TYPE_FILE: case TYPE_URL: case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF:
      return hash_string(c, case_sensitive);
    case TYPE_BINARY: return hash_bytes_of_series(c);
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_PATH: case TYPE_LIT_PATH: case TYPE_SET_PATH:
    case TYPE_GET_PATH:
    case TYPE_HASH:
    // Series-like values hash words 1-2 of the cell, not their contents.
    case TYPE_IMAGE: return hash_payload(c, 1, 2);
    case TYPE_POINT2D: return hash_floats(c, 2);
    case TYPE_POINT3D: return hash_floats(c, 3);
    case TYPE_FLOAT:
    case TYPE_PERCENT:
    case TYPE_TIME: return hash_double(c);
    case TYPE_PAIR: return hash_payload(c, 2, 2);
    case TYPE_OP:
    case TYPE_FUNCTION:
    case TYPE_TRIPLE:
    case TYPE_TYPESET:
    case TYPE_DATE: return hash_payload(c, 1, 3);
    case TYPE_TUPLE: return hash_tuple(c);
    case TYPE_MONEY: return hash_money(c);
    default: return 0;
  }
}

}  // namespace zel::hash
