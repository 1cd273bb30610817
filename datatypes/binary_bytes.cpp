// The value-to-bytes engine of binary!: what a value contributes when it is appended, inserted
// or changed into a binary, or converted by `to binary!`.
//
// Byte-range checks of integers (also inside blocks) happen here, before any caller touches a
// buffer, so a refused value leaves the binary unchanged.
#include <string>

#include "datatypes/action_entries.h"
#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/utf8_encoder.h"

namespace zel::binary {

namespace {

bool text_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG || t == TYPE_EMAIL ||
         t == TYPE_REF;
}

// Raises with the code point carried in an integer! cell.
[[noreturn]] void invalid_char(u32 cp) {
  const Cell c{TYPE_INTEGER, 0, cp, 0};
  fire(ErrorCategory::script, script_error::invalid_char, &c);
}

void put_utf8(std::vector<u8>& out, u32 cp) {
  // Code points above 10FFFFh raise. Otherwise 1 to 4 UTF-8 bytes are added, so E9h gives C3 A9.
  if (cp > 0x10FFFF) invalid_char(cp);
  u8 seq[4];
  const i32 n = unicode::cp_to_utf8(static_cast<i32>(cp), seq);
  out.insert(out.end(), seq, seq + n);
}

void text_bytes(Cell* value, std::vector<u8>& out) {
  // Each unit from the head is read as a code point and written as UTF-8. Working on a copy keeps
  // the caller's head unclamped.
  Cell v = *value;
  const u32 unit = memory::unit_of(memory::series_of(v.data2));
  const addr_t tail = string::tail_address(&v);
  for (addr_t p = string::head_address(&v); p < tail; p += unit)
    put_utf8(out, string::get_char(p, unit));
}

void formed_bytes(Cell* value, std::vector<u8>& out) {
  // The value is formed into a new string in a stack slot with no length budget, that text's UTF-8
  // bytes are taken, and the slot is popped.
  Cell* text = string::make_at(stack::alloc_slot(), 16);
  actions::form(value, text, nullptr, INT32_MAX);
  text_bytes(text, out);
  stack::pop(1);
}

// The tuple's bytes: its length lives in header bits 19-22, its bytes in the payload words.
void tuple_bytes(const Cell* value, std::vector<u8>& out) {
  // Four header bits allow 0 to 15 bytes, taken in order from the payload words.
  const u32 n = (value->header >> 19) & 0xF;
  const u8* bytes = reinterpret_cast<const u8*>(&value->data1);
  out.insert(out.end(), bytes, bytes + n);
}

void single_bytes(Cell* value, Conversion mode, std::vector<u8>& out);

void block_bytes(Cell* value, i32 limit, bool only, Conversion mode, std::vector<u8>& out) {
  // The block and each element are pushed so that they stay rooted while elements that form
  // strings allocate.
  Cell* source = stack::push(value);
  const i32 n = block::length_from_head(source);
  const i32 head = static_cast<i32>(source->data1);
  for (i32 i = 0; i < n; ++i) {
    // Without /only the limit counts elements. With /only it counts bytes, and the last piece is
    // cut to fit: limit 3 with 2-byte pieces gives 2 bytes, then 1.
    if (!only && limit > 0 && i >= limit) break;
    if (only && limit > 0 && static_cast<i32>(out.size()) >= limit) break;
    Cell* element = stack::push(block::abs_cell_at(source, head + i));
    std::vector<u8> piece;
    // Nested blocks are flattened with no limit. Paths are not flattened: they take the
    // single-value rules.
    if (block::any_block_q(type_of(element)) && !block::path_q(type_of(element))) {
      block_bytes(element, 0, false, mode, piece);
    } else {
      single_bytes(element, mode, piece);
    }
    if (only && limit > 0) {
      const size_t room = static_cast<size_t>(limit) - out.size();
      if (piece.size() > room) piece.resize(room);
    }
    out.insert(out.end(), piece.begin(), piece.end());
    stack::pop(1);
  }
  stack::pop(1);
}

void single_bytes(Cell* value, Conversion mode, std::vector<u8>& out) {
  const u32 t = type_of(value);
  if (t == TYPE_CHAR) {
    put_utf8(out, value->data2);
  } else if (t == TYPE_INTEGER) {
    const i32 v = static_cast<i32>(value->data2);
    // Accepts -128 to 255. Negatives keep their low byte, so -1 gives FFh.
    if (v < -128 || v > 255) {
      const Cell c = *value;
      fire(ErrorCategory::script, script_error::invalid_arg, &c);
    }
    out.push_back(static_cast<u8>(v));
  } else if (t == TYPE_BINARY) {
    Cell v = *value;
    const u8* head = arena::at(head_address(&v));
    out.insert(out.end(), head, head + length_from_head(&v));
  } else if (t == TYPE_TUPLE) {
    tuple_bytes(value, out);
  } else if (text_type_q(t)) {
    text_bytes(value, out);
  } else if (t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_HASH) {
    block_bytes(value, 0, false, mode, out);
  } else if (mode == Conversion::any) {
    formed_bytes(value, out);
  } else {
    const Cell type_value = datatype::value(TYPE_BINARY);
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::bad_to_arg, &type_value, &v);
  }
}

}  // namespace

// For block!, paren! and hash!, the limit is applied while walking. Any other value is converted
// whole and then cut, so "hello" with limit 2 gives "he".
std::vector<u8> value_bytes(Cell* value, i32 limit, bool only, Conversion mode) {
  std::vector<u8> out;
  const u32 t = type_of(value);
  if (t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_HASH) {
    block_bytes(value, limit, only, mode, out);
    return out;
  }
  single_bytes(value, mode, out);
  if (limit > 0 && out.size() > static_cast<size_t>(limit)) out.resize(static_cast<size_t>(limit));
  return out;
}

}  // namespace zel::binary
