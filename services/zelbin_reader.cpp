// The Zelbin reader's shared part: bounds checks, the symbol table, depth, and the reference
// paths with the checks of what a by-reference record may stand for.
#include "services/zelbin_reader.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/image.h"
#include "datatypes/native.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/symbols.h"
#include "services/zelbin_format.h"

namespace zel::zelbin {

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past 10FFFFh).
bool utf8_q(const u8* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const u8 b = s[i];
    std::size_t more;
    u32 cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b < 0xE0) {
      more = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
      more = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
      more = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // Fails unless all `more` continuation bytes follow: E2h as the second-to-last byte fails.
    if (n - i <= more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // A three-byte form below 800h is overlong, and D800h to DFFFh are surrogates, so ED A0 80
    // (D800h) fails. A four-byte form must lie from 10000h to 10FFFFh.
    if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
        (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

// Hash is excluded, so a by-reference block record can never stand for a hash; hash uses the
// own-kind rule.
bool block_type_q(u32 t) { return block::any_block_q(t) && t != TYPE_HASH; }
bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}
// A word's context that a path or a record may use: bound, and not the global one.
bool local_context_q(addr_t ctx) { return ctx != 0 && ctx != context::global(); }

}  // namespace

void Reader::bad() const {
  // The reported position is the 1-based offset from base_ of the byte where reading stopped.
  const Cell at{TYPE_INTEGER, 0, static_cast<u32>(p_ - base_ + 1), 0};
  fire(ErrorCategory::script, script_error::zb_invalid_record, &at);
}

void Reader::need(std::size_t n) const {
  // Compares the bytes left, rather than forming p_ + n, so a huge n cannot move a pointer past
  // the buffer.
  if (static_cast<std::size_t>(end_ - p_) < n) bad();
}

u32 Reader::u32_at() {
  need(4);
  const u32 v = load_u32(p_);
  p_ += 4;
  return v;
}

const u8* Reader::take(std::size_t n) {
  need(n);
  const u8* at = p_;
  p_ += n;
  return at;
}

void Reader::run(bool compact, bool symbols) {
  // The symbol table is read before the size is checked, since it sits between the header fields
  // and the records.
  if (compact) varint(); else u32_at();  // the root count: not used
  const u32 size = compact ? varint() : u32_at();
  if (symbols) read_symbol_table(compact);
  if (size > static_cast<u32>(end_ - p_)) bad();
  // End_ is narrowed to the records, so no record can read the bytes that follow them.
  end_ = p_ + size;
  // The record and path readers are fixed here for the whole call; every nested record goes
  // through them.
  record_ = compact ? &Reader::cp_record : &Reader::fx_record;
  path_ = compact ? &Reader::cp_path : &Reader::fx_reference;
  while (p_ < end_) record(target_);
}

void Reader::read_symbol_table(bool compact) {
  const u32 n = compact ? varint() : u32_at();
  const u32 size = compact ? varint() : u32_at();
  // The product is taken in 64 bits, so a count near 2^32 cannot wrap before take.
  if (static_cast<u64>(n) * 4 > static_cast<u64>(end_ - p_)) bad();
  offsets_ = take(static_cast<std::size_t>(n) * 4);
  names_ = take(size);
  names_size_ = size;
  // The names area must end with a NUL so that strlen in symbol stops inside it; a nonzero count
  // with no names fails.
  if ((size > 0 && names_[size - 1] != 0) || (n > 0 && size == 0)) bad();
  symbol_ids_.assign(n, 0);
  has_symbols_ = true;
}

i32 Reader::symbol(u32 index) {
  if (!has_symbols_ || index >= symbol_ids_.size()) bad();
  // An id of 0 means not yet resolved, so each name is checked and made only once.
  if (symbol_ids_[index]) return symbol_ids_[index];
  const u32 offset = load_u32(offsets_ + 4 * static_cast<std::size_t>(index));
  if (offset >= names_size_) bad();
  const char* name = reinterpret_cast<const char*>(names_ + offset);
  const std::size_t length = std::strlen(name);  // the names area ends with a NUL
  // An empty name fails, as does one that is not well-formed UTF-8.
  if (length == 0 || !utf8_q(names_ + offset, length)) bad();
  return symbol_ids_[index] = symbol_table::make(name, static_cast<i32>(length));
}

Cell Reader::resolve(const Entries& entries) {
  // Starts from the target block. Each entry picks a cell, or for functions a sub-block. Entries
  // [2, 1, 0] take target cell 2, a function; then its body; then the body's cell 0.
  Cell current = *target_;
  current.header = TYPE_BLOCK;
  for (u32 e : entries) {
    const u32 t = type_of(&current);
    // A bound word steps to its context: to the values block when the context is not on the stack,
    // otherwise to the owner, which must be a function. The switch below then uses the same entry
    // on that.
    if (word::any_word_q(t) && t != TYPE_ISSUE) {
      if (!local_context_q(current.data1)) bad();
      const Cell* cc = context::cell(current.data1);
      if (!(cc->header & context::kOnStack)) {
        current = Cell{TYPE_BLOCK, 0, cc->data2, 0};  // its values
      } else {
        current = *context::owner(current.data1);
        if (type_of(&current) != TYPE_FUNCTION) bad();
      }
    }
    switch (type_of(&current)) {
      case TYPE_OBJECT:
        current = Cell{TYPE_BLOCK, 0, context::cell(current.data1)->data2, 0};
        break;
      case TYPE_ERROR:
        current = Cell{TYPE_BLOCK, 0, context::cell(current.data1)->data2, 0};
        // An error's first three values cannot be reached: entry 0 selects value 3.
        e += 3;
        break;
      case TYPE_NATIVE:
      case TYPE_ACTION: current = Cell{TYPE_BLOCK, 0, current.data2, 0}; break;
      case TYPE_OP:
      case TYPE_FUNCTION:
        // For a function or op, the entry is spent on choosing the sub-block: 0 is the spec and 1
        // is the body; the body is reachable only on a function. The next entry then indexes the
        // chosen block.
        if (e == 0) {
          current = Cell{TYPE_BLOCK, 0, current.data2, 0};
          continue;
        }
        if (e != 1 || type_of(&current) != TYPE_FUNCTION) bad();
        current = *function::more(&current, 0);
        if (type_of(&current) != TYPE_BLOCK) bad();
        continue;
      default:
        if (!block::any_block_q(type_of(&current)) && type_of(&current) != TYPE_MAP) bad();
        break;
    }
    // The entry is checked against the cell count before the cell is read.
    if (static_cast<i64>(e) >= cells_of(&current)) bad();
    current = *cell_at(&current, static_cast<i32>(e));
  }
  return current;
}

Cell Reader::reference_to(const Cell& selected, u32 type, u32 head) {
  const u32 st = type_of(&selected);
  // An image record may only stand for an image, with a head up to its pixel count.
  if (type == TYPE_IMAGE) {  // its pixels and size, at this record's head
    if (st != TYPE_IMAGE || head > static_cast<u32>(image::pixel_count(&selected))) bad();
    Cell c = selected;
    c.header = type;
    c.data1 = head;
    return c;
  }
  bool fits;
  // A block record may use any series of cells: blocks, a map's pairs, or a native's, action's,
  // op's or function's spec. A string record may use any string kind.
  if (block_type_q(type)) {
    fits = block::any_block_q(st) || st == TYPE_MAP || st == TYPE_NATIVE || st == TYPE_ACTION ||
           st == TYPE_OP || st == TYPE_FUNCTION;
  } else if (string_type_q(type)) {
    fits = string_type_q(st);
  } else {
    fits = st == type;  // hash!, map!, binary!, vector!, bitset!: only their own kind
  }
  if (!fits) bad();
  Cell c = selected;
  c.header = type;
  // Map and bitset keep their own data1; block kinds have data3 cleared. The head must lie within
  // the series: a 10-unit string allows heads 0 to 10.
  if (type != TYPE_MAP && type != TYPE_BITSET) c.data1 = head;
  if (block_type_q(type)) c.data3 = 0;
  const SeriesBuffer* s = memory::series_of(c.data2);
  if (head > (s->tail - s->offset) / memory::unit_of(s)) bad();
  return c;
}

Cell Reader::owner_by_reference(const Cell& selected, u32 type) {
  const u32 st = type_of(&selected);
  Cell owner = selected;
  // A bound local word stands for its context's owner, and an op wrapping a function is taken as
  // that function; the result must be of the requested type.
  if (word::any_word_q(st) && st != TYPE_ISSUE) {
    if (!local_context_q(selected.data1)) bad();
    owner = *context::owner(selected.data1);
  } else if (st == TYPE_OP && native::wrapped_type(&selected) == TYPE_FUNCTION) {
    owner.header = TYPE_FUNCTION;
  }
  if (type_of(&owner) != type) bad();
  owner.header = type;
  return owner;
}

// Only a local context can be referred to. It comes from an object, a function, an op wrapping a
// function, or a word bound to a context other than the global one.
addr_t Reader::context_by_reference(const Cell& selected) {
  const u32 st = type_of(&selected);
  const bool fits = st == TYPE_OBJECT || st == TYPE_FUNCTION ||
                    (st == TYPE_OP && native::wrapped_type(&selected) == TYPE_FUNCTION) ||
                    (word::any_word_q(st) && st != TYPE_ISSUE);
  if (!fits || !local_context_q(selected.data1)) bad();
  return selected.data1;
}

}  // namespace zel::zelbin
