// Reading fixed records: a header word H, then the type's 32-bit words; raw bytes are padded to
// a multiple of 4 and a padding word (type 0) stands before a record that wanted alignment.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/money_math.h"
#include "datatypes/native.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "services/zelbin_format.h"
#include "services/zelbin_reader.h"

namespace zel::zelbin {

namespace {

bool string_type_q(u32 t) {
  return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_TAG ||
         t == TYPE_EMAIL || t == TYPE_REF;
}

}  // namespace

// The product is checked in 64 bits, so n times unit cannot wrap. For example, n = 40000000h with
// unit 4 asks for 4 GiB and is refused unless that many bytes remain.
u32 Reader::fx_count(u32 unit) {
  const u32 n = u32_at();
  if (static_cast<u64>(n) * unit > static_cast<u64>(end_ - p_)) bad();
  return n;
}

// Returns the start of n bytes, then skips the padding up to the next multiple of 4: n = 5 skips 3
// bytes, and n = 8 skips none.
const u8* Reader::fx_raw(std::size_t n) {
  const u8* at = take(n);
  const std::size_t pad = (4 - n % 4) % 4;
  take(pad);
  return at;
}

Reader::Entries Reader::fx_reference() {
  // A reference is a header word of 255 followed by a count and that many u32 path entries.
  if (u32_at() != fx::reference) bad();
  const u32 n = fx_count(4);
  Entries entries(n);
  for (u32& e : entries) e = u32_at();
  return entries;
}

void Reader::fx_record(Cell* into) {
  depth_in();
  u32 h = u32_at();
  while ((h & fx::type_mask) == fx::padding) h = u32_at();
  const i32 at = cells_of(into);
  const u32 type = h & fx::type_mask;
  if (type == fx::reference) {
    // fx_reference reads the header word again to check it, so the reader steps back over it.
    p_ -= 4;
    Cell selected = resolve(fx_reference());
    cell::clear_new_line(&selected);
    append(into, selected);
  } else {
    fx_typed(into, h);
  }
  if (h & fx::new_line) cell_at(into, at)->header |= kNewLineFlag;
  // In boot mode, bit 25 on a word means a value record follows, and only at the top level of the
  // target. In user mode the same bit marks a global word, and fx_word handles it.
  if (mode_ == Mode::boot && word::any_word_q(type) && (h & fx::global_or_set)) {
    if (into != target_) bad();
    fx_record(into);
    set_word(into, at);
  }
  depth_out();
}

void Reader::fx_typed(Cell* into, u32 h) {
  const u32 type = h & fx::type_mask;
  if (type >= TYPE_COUNT) bad();
  if (refused_q(type)) {
    const Cell datatype{TYPE_DATATYPE, type, 0, 0};
    fire(ErrorCategory::access, access_error::no_codec, &datatype);
  }
  // An op!'s header holds the wrapped type where others hold their flags.
  const bool ref = type != TYPE_OP && (h & fx::by_reference) != 0;
  const bool headed = block::any_block_q(type) || string_type_q(type) || type == TYPE_BINARY ||
                      type == TYPE_VECTOR || type == TYPE_IMAGE;
  // Every series type carries its head index word, whether or not it is used.
  const u32 head = headed ? u32_at() : 0;
  if (ref && (headed || type == TYPE_MAP || type == TYPE_BITSET)) {
    append(into, reference_to(resolve(fx_reference()), type, head));
    return;
  }
  if (ref && type != TYPE_OBJECT && type != TYPE_FUNCTION && !word::any_word_q(type)) bad();
  Cell c{type, 0, 0, 0};
  switch (type) {
    case TYPE_UNSET:
    case TYPE_NONE: break;
    case TYPE_LOGIC: c.data1 = u32_at() != 0; break;
    case TYPE_DATATYPE: c.data1 = u32_at(); break;
    case TYPE_CHAR:
    case TYPE_INTEGER: c.data2 = u32_at(); break;
    case TYPE_PAIR:
      c.data2 = u32_at();  // x, y
      c.data3 = u32_at();
      break;
    case TYPE_POINT2D:
      c.data1 = u32_at();
      c.data2 = u32_at();
      break;
    case TYPE_POINT3D:
    case TYPE_TYPESET:
      c.data1 = u32_at();
      c.data2 = u32_at();
      c.data3 = u32_at();
      break;
    case TYPE_TUPLE: {
      // The tuple length sits in bits 8 to 15 of H; three payload words always follow, whatever
      // the length.
      const u32 k = (h >> fx::unit_shift) & 0xFF;
      if (k < static_cast<u32>(tuple::kMinLength) || k > static_cast<u32>(tuple::kMaxLength)) bad();
      c.header |= k << tuple::kLengthShift;
      c.data1 = u32_at();
      c.data2 = u32_at();
      c.data3 = u32_at();
      break;
    }
    case TYPE_MONEY:
      if (h & fx::money_negative) c.header |= money::kSignFlag;
      c.data1 = u32_at();
      c.data2 = u32_at();
      c.data3 = u32_at();
      break;
    case TYPE_FLOAT:
    case TYPE_PERCENT:
    case TYPE_TIME:
      // The first word is the high half of the bits (data3) and the second is the low half
      // (data2).
      c.data3 = u32_at();
      c.data2 = u32_at();
      break;
    case TYPE_DATE:
      c.data1 = u32_at();
      c.data3 = u32_at();
      c.data2 = u32_at();
      break;
    case TYPE_ISSUE: c = global_word(TYPE_ISSUE, symbol(u32_at())); break;
    case TYPE_CONTEXT: {
      // fx_context reads and checks the context header word itself, so the reader steps back over
      // it.
      p_ -= 4;
      bool values = false;
      const addr_t ctx = fx_context(values);
      read_object(into, ctx, 0xFFFFFFFFu, false, -1, -1, values);
      return;
    }
    case TYPE_OBJECT:
      if (ref) {
        append_owner(into, TYPE_OBJECT);
      } else {
        fx_object(into, h);
      }
      return;
    case TYPE_FUNCTION:
      if (ref) {
        append_owner(into, TYPE_FUNCTION);
      } else {
        fx_function(into);
      }
      return;
    case TYPE_NATIVE:
    case TYPE_ACTION: fx_native(into, type); return;
    case TYPE_OP: {
      const i32 at = cells_of(into);
      fx_record(into);
      // The wrapped record must have appended a cell, and that cell's type must equal bits 16 to
      // 23 of H.
      if (at >= cells_of(into) || type_of(cell_at(into, at)) != ((h >> fx::op_shift) & 0xFF)) bad();
      make_op(into, at);
      return;
    }
    case TYPE_ERROR: read_error(into, u32_at()); return;
    case TYPE_MAP: read_map(into, fx_count(4)); return;
    case TYPE_STRING:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_TAG:
    case TYPE_EMAIL:
    case TYPE_REF:
    case TYPE_BINARY: {
      // The unit in bits 8 to 15 must be 1, 2 or 4, and a binary! allows only 1. For example, a
      // string with unit 2 and 3 units takes 6 bytes plus 2 bytes of padding.
      const u32 unit = (h >> fx::unit_shift) & 0xFF;
      if (unit != 1 && unit != 2 && unit != 4) bad();
      if (type == TYPE_BINARY && unit != 1) bad();
      const u32 n = fx_count(unit);
      append_units(into, type, head, unit, n, fx_raw(static_cast<std::size_t>(n) * unit));
      return;
    }
    case TYPE_VECTOR: {
      const u32 unit = (h >> fx::unit_shift) & 0xFF;
      if (unit != 1 && unit != 2 && unit != 4 && unit != 8) bad();
      // The element count and the element-kind word both come before the check that enough bytes
      // remain.
      const u32 n = u32_at();
      const u32 elements = u32_at();
      if (static_cast<u64>(n) * unit > static_cast<u64>(end_ - p_)) bad();
      append_vector(into, head, elements, unit, n, fx_raw(static_cast<std::size_t>(n) * unit));
      return;
    }
    case TYPE_BITSET: {
      const u32 n = fx_count(1);
      append_bitset(into, (h & fx::complemented) != 0, n, fx_raw(n));
      return;
    }
    case TYPE_IMAGE: {
      // Both dimensions are 16 bits, so neither can exceed 65535.
      const u32 size = u32_at();  // width in bits 0-15, height in 16-31
      const u32 width = size & 0xFFFF, height = size >> 16;
      append_image(into, head, width, height, image_bytes(width, height));
      return;
    }
    default:
      if (word::any_word_q(type)) {
        fx_word(into, h);
        return;
      }
      if (!block::any_block_q(type)) bad();
      // Each record takes at least one word, so the record count is checked against 4-byte units.
      read_block(into, type, head, fx_count(4));
      return;
  }
  check_scalar(c);
  append(into, c);
}

void Reader::fx_word(Cell* into, u32 h) {
  const u32 type = h & fx::type_mask;
  const i32 sym = symbol(u32_at());
  // In boot mode a negative root means the word is global; otherwise it is bound to that root's
  // context at the index given.
  if (mode_ == Mode::boot) {
    const i32 root = static_cast<i32>(u32_at());
    const i32 index = static_cast<i32>(u32_at());
    append(into, root < 0 ? global_word(type, sym)
                          : root_word(type, sym, static_cast<u32>(root), index));
    return;
  }
  // In user mode the index word is present even for global words.
  const i32 index = static_cast<i32>(u32_at());
  if (h & fx::global_or_set) {
    append(into, global_word(type, sym));
    return;
  }
  if (h & fx::by_reference) {
    append(into, bound_word(type, sym, context_by_reference(resolve(fx_reference())), index));
    return;
  }
  // The owner's record stands at the word's place while it is read (see the compact reader).
  const u32 k = u32_at();
  i32 at;
  if ((k & fx::type_mask) == TYPE_OBJECT) {
    at = fx_object(into, k);
  } else if ((k & fx::type_mask) == TYPE_FUNCTION) {
    at = fx_function(into);
  } else {
    bad();
  }
  *cell_at(into, at) = bound_word(type, sym, cell_at(into, at)->data1, index);
}

addr_t Reader::fx_context(bool& values) {
  const u32 h = u32_at();
  if ((h & fx::type_mask) != TYPE_CONTEXT) bad();
  const u32 n = fx_count(4);
  std::vector<i32> symbols(n);
  for (i32& s : symbols) s = symbol(u32_at());
  const bool on_stack = (h & fx::ctx_on_stack) != 0;
  values = (h & fx::ctx_values) && !on_stack;
  // The context kind sits in bits 26 and 27 of the header word.
  return make_context((h >> fx::ctx_kind_shift) & 3, on_stack, (h & fx::ctx_self) != 0, symbols);
}

i32 Reader::fx_object(Cell* into, u32 h) {
  const u32 class_id = u32_at();
  // The handlers bit comes from the object's header word, passed in as h. When it is clear, change
  // and deep are -1.
  const bool handlers = (h & fx::handlers) != 0;
  const i32 change = handlers ? static_cast<i32>(u32_at()) : -1;
  const i32 deep = handlers ? static_cast<i32>(u32_at()) : -1;
  bool values = false;
  const addr_t ctx = fx_context(values);
  return read_object(into, ctx, class_id, handlers, change, deep, values);
}

i32 Reader::fx_function(Cell* into) {
  const u32 spec_size = fx_count(4);
  const u32 body_length = fx_count(4);
  bool values = false;
  const addr_t ctx = fx_context(values);
  check_context(ctx, context::FUNCTION);
  const i32 at = append_function(into, ctx, spec_size, body_length);
  fx_sub_block(into, at, 0);
  fx_sub_block(into, at, 1);
  end_function(into, at);
  return at;
}

void Reader::fx_sub_block(Cell* into, i32 at, i32 which) {
  const u32 h = u32_at();
  if ((h & fx::type_mask) != TYPE_BLOCK) bad();
  // A fixed sub-block header always has a head index word, so it is skipped even though its value
  // is unused.
  u32_at();  // its head index is not used
  if (h & fx::by_reference) {
    const Cell selected = resolve(fx_reference());
    if (type_of(&selected) != TYPE_BLOCK) bad();
    use_sub_block(into, at, which, selected.data2);
    return;
  }
  const u32 n = fx_count(4);
  Cell fn = *cell_at(into, at);
  Cell block = which == 0 ? Cell{TYPE_BLOCK, 0, fn.data2, 0} : *function::more(&fn, 0);
  // Each record is read straight into the function's spec or body block, with `n` checked as a
  // count of words.
  for (u32 i = 0; i < n; ++i) fx_record(&block);
}

void Reader::fx_native(Cell* into, u32 type) {
  const u32 index = u32_at();
  Cell scratch{TYPE_NONE, 0, 0, 0};
  block::make_at(&scratch, 1);
  // Reads the native's spec record into a one-cell scratch block, as the compact reader does.
  fx_record(&scratch);
  append_native(into, type, index, scratch);
}

}  // namespace zel::zelbin
