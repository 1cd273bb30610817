// Reading compact records: prefix bytes, a header byte, then the type's fields.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/money_math.h"
#include "datatypes/native.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "services/zelbin_format.h"
#include "services/zelbin_reader.h"

namespace zel::zelbin {

namespace {

// Keeps the double's bit pattern in the cell: the low 32 bits go to data2, the high 32 bits to
// data3, and data1 stays zero.
Cell float_cell(u32 type, double v) {
  u64 bits;
  std::memcpy(&bits, &v, 8);
  return Cell{type, 0, static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
}

}  // namespace

// Little-endian base-128 decoding. Each of the first four bytes gives 7 bits, and a set high bit
// means another byte follows; a fifth byte gives bits 28 to 31. For example, bytes AC 02 give 0x2C
// | (2 << 7) = 300.
u32 Reader::varint() {
  u32 v = 0;
  for (int i = 0; i < 4; ++i) {
    const u8 b = u8_at();
    v |= static_cast<u32>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return v;
  }
  const u8 last = u8_at();
  // Only 4 bits fit above bit 28, so a fifth byte with any of its top four bits set is malformed,
  // and that includes its continuation bit.
  if (last & 0xF0) bad();  // nothing beyond 32 bits, no fifth continuation
  return v | (static_cast<u32>(last) << 28);
}

u32 Reader::count() {
  const u32 n = varint();
  // Each counted item takes at least one byte, so a count above the bytes left cannot be honest;
  // the signed test also refuses counts of 2^31 and above.
  if (static_cast<i32>(n) < 0 || n > static_cast<u32>(end_ - p_)) bad();
  return n;
}

Reader::Entries Reader::cp_path() {
  const u32 n = varint();
  // The entry count is checked before the vector is allocated, so a forged count cannot reserve
  // more than the data holds.
  if (n < 1 || n > kMaxPathEntries || n > static_cast<u32>(end_ - p_)) bad();
  Entries entries(n);
  for (u32& e : entries) e = varint();
  return entries;
}

// Prefix bytes for new line, by-reference and word-and-value may come in any order and may repeat;
// the first other byte is the header. A header of 80h or above is a whole record by itself. Below
// 80h, the low six bits give the type and bit 6 gives the s flag.
void Reader::cp_record(Cell* into) {
  depth_in();
  bool new_line = false, ref = false, set = false;
  u8 h = u8_at();
  for (;; h = u8_at()) {
    if (h == cp::new_line) {
      new_line = true;
    } else if (h == cp::by_reference) {
      ref = true;
    } else if (h == cp::word_and_value) {
      set = true;
    } else {
      break;
    }
  }
  // This is the cell index this record will occupy. The new-line flag and the word-and-value
  // assignment find the record through it after it is appended.
  const i32 at = cells_of(into);
  if (h >= 0x80) {
    if (ref || set) bad();
    if (h < cp::new_line) {
      // 80h to BFh are the integers 0 to 63; for example, 85h gives 5.
      append(into, Cell{TYPE_INTEGER, 0, static_cast<u32>(h - cp::small_integer), 0});
    } else if (h == cp::logic_true || h == cp::logic_false) {
      append(into, Cell{TYPE_LOGIC, h == cp::logic_true ? 1u : 0u, 0, 0});
    } else if (h == cp::reference) {
      Cell selected = resolve(cp_path());
      // The copied cell loses the new-line flag of its first place; only this record's own prefix
      // sets it.
      cell::clear_new_line(&selected);
      append(into, selected);
    } else {
      bad();
    }
  } else {
    // A type field of 3Fh means the type follows as a varint; for example, 3Fh followed by 70
    // gives type 70.
    const u32 type = (h & cp::type_mask) == cp::type_follows ? varint() : h & cp::type_mask;
    if (type == 0 || type >= TYPE_COUNT) bad();
    // Word-and-value is allowed only in boot mode, only at the top level of the target, and only
    // on a word type.
    if (set && (mode_ != Mode::boot || into != target_ || !word::any_word_q(type))) bad();
    cp_typed(into, type, (h & cp::s_bit) != 0, ref);
  }
  if (new_line) cell_at(into, at)->header |= kNewLineFlag;
  if (set) {
    // The value is the next record in the same block; set_word then assigns it to the word at
    // `at`.
    cp_record(into);
    set_word(into, at);
  }
  depth_out();
}

void Reader::cp_typed(Cell* into, u32 type, bool s, bool ref) {
  if (refused_q(type)) {
    const Cell datatype{TYPE_DATATYPE, type, 0, 0};
    fire(ErrorCategory::access, access_error::no_codec, &datatype);
  }
  const bool headed = block::any_block_q(type) || type == TYPE_STRING || type == TYPE_FILE ||
                      type == TYPE_URL || type == TYPE_TAG || type == TYPE_EMAIL ||
                      type == TYPE_REF || type == TYPE_BINARY || type == TYPE_VECTOR ||
                      type == TYPE_IMAGE;
  // The head index is present only when s is set on a series type; otherwise it is 0.
  const u32 head = headed && s ? varint() : 0;
  const bool series = headed || type == TYPE_MAP || type == TYPE_BITSET;
  if (ref && series) {
    append(into, reference_to(resolve(cp_path()), type, head));
    return;
  }
  // Objects, functions and words read the by-reference flag themselves; any other non-series type
  // with it is malformed.
  if (ref && type != TYPE_OBJECT && type != TYPE_FUNCTION && !word::any_word_q(type)) bad();
  Cell c{type, 0, 0, 0};
  switch (type) {
    case TYPE_DATATYPE: c.data1 = varint(); break;
    case TYPE_UNSET:
    case TYPE_NONE: break;
    case TYPE_CHAR: c.data2 = varint(); break;
    // Zig-zag decoding: a varint of 2 gives 1, and a varint of 3 gives -2.
    case TYPE_INTEGER: c.data2 = static_cast<u32>(unzigzag(varint())); break;
    case TYPE_FLOAT:
    case TYPE_TIME:
    case TYPE_PERCENT:
      // With s set, the value was written as a zig-zag integer, and a percent is divided by 100
      // (50 gives 0.5). Without s, the two raw words are copied.
      if (s) {
        const double n = unzigzag(varint());
        c = float_cell(type, type == TYPE_PERCENT ? n / 100.0 : n);
      } else {
        c.data2 = u32_at();
        c.data3 = u32_at();
      }
      break;
    case TYPE_PAIR:
      c.data2 = static_cast<u32>(unzigzag(varint()));  // x, y
      c.data3 = static_cast<u32>(unzigzag(varint()));
      break;
    case TYPE_POINT2D:
      c.data1 = u32_at();
      c.data2 = u32_at();
      break;
    case TYPE_POINT3D:
      c.data1 = u32_at();
      c.data2 = u32_at();
      c.data3 = u32_at();
      break;
    case TYPE_DATE:
      c.data1 = u32_at();
      // Bit 16 of the first word must agree with s, and only then do two more words follow.
      if (s != ((c.data1 & (1u << 16)) != 0)) bad();
      if (s) {
        c.data2 = u32_at();
        c.data3 = u32_at();
      }
      break;
    case TYPE_TYPESET: {
      const u8 k = u8_at();
      // At most 12 bytes fill the three payload words; the bytes not given stay zero.
      if (k > 12) bad();
      std::memcpy(&c.data1, take(k), k);
      break;
    }
    case TYPE_TUPLE: {
      const u8 k = s ? u8_at() : 3;
      if (k < tuple::kMinLength || k > tuple::kMaxLength) bad();
      std::memcpy(&c.data1, take(k), k);
      c.header |= static_cast<u32>(k) << tuple::kLengthShift;
      break;
    }
    case TYPE_MONEY:
      std::memcpy(&c.data1, take(12), 12);
      if (s) c.header |= money::kSignFlag;
      break;
    case TYPE_ISSUE: c = global_word(TYPE_ISSUE, symbol(varint())); break;
    case TYPE_CONTEXT: {
      bool values = false;
      const addr_t ctx = cp_context(values, false);
      // A bare context becomes an object with class id all ones and no handlers.
      read_object(into, ctx, 0xFFFFFFFFu, false, -1, -1, values);
      return;
    }
    case TYPE_OBJECT:
      if (ref) {
        append_owner(into, TYPE_OBJECT);
      } else {
        cp_object(into, s);
      }
      return;
    case TYPE_FUNCTION:
      if (ref) {
        append_owner(into, TYPE_FUNCTION);
      } else {
        cp_function(into);
      }
      return;
    case TYPE_NATIVE:
    case TYPE_ACTION: cp_native(into, type); return;
    case TYPE_OP: {
      const i32 at = cells_of(into);
      // The wrapped value is the next record; make_op turns the cell at `at` into the op!.
      cp_record(into);
      make_op(into, at);
      return;
    }
    case TYPE_ERROR: read_error(into, varint()); return;
    case TYPE_MAP: read_map(into, count()); return;
    case TYPE_STRING:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_TAG:
    case TYPE_EMAIL:
    case TYPE_REF: {
      const u32 l = varint();
      // The low two bits give the unit: 1, 2 or 4 bytes, and 3 is refused. The rest is the unit
      // count. For example, l = 41 gives unit 2 and 10 units, which is 20 bytes.
      if ((l & 3) == 3) bad();
      const u32 unit = 1u << (l & 3);
      const u32 n = l >> 2;
      // Dividing the bytes left, instead of multiplying n by the unit, cannot overflow.
      if (n > static_cast<u32>(end_ - p_) / unit) bad();
      append_units(into, type, head, unit, n, take(static_cast<std::size_t>(n) * unit));
      return;
    }
    case TYPE_BINARY: {
      const u32 n = count();
      append_units(into, type, head, 1, n, take(n));
      return;
    }
    case TYPE_VECTOR: {
      const u8 k = u8_at();
      // The low two bits of k give the element size (1, 2, 4 or 8 bytes); its upper six bits are
      // passed on as the element kind.
      const u32 size = 1u << (k & 3);
      const u32 n = varint();
      if (n > static_cast<u32>(end_ - p_) / size) bad();
      append_vector(into, head, k >> 2, size, n, take(static_cast<std::size_t>(n) * size));
      return;
    }
    case TYPE_BITSET: {
      const u32 n = count();
      append_bitset(into, s, n, take(n));
      return;
    }
    case TYPE_IMAGE: {
      const u32 width = varint();
      const u32 height = varint();
      append_image(into, head, width, height, image_bytes(width, height));
      return;
    }
    default:
      if (word::any_word_q(type)) {
        cp_word(into, type, s, ref);
        return;
      }
      if (!block::any_block_q(type)) bad();
      // Any type left must be a block type, and a record count follows it.
      read_block(into, type, head, count());
      return;
  }
  check_scalar(c);
  append(into, c);
}

void Reader::cp_word(Cell* into, u32 type, bool s, bool ref) {
  const i32 sym = symbol(varint());
  // A word written without s is unbound and is taken as a global word.
  if (!s) {
    append(into, global_word(type, sym));
    return;
  }
  if (mode_ == Mode::boot) {
    // In boot mode the word names a root and a zig-zag index within that root's context.
    const u32 root = varint();
    append(into, root_word(type, sym, root, unzigzag(varint())));
    return;
  }
  const i32 index = unzigzag(varint());
  if (ref) {
    append(into, bound_word(type, sym, context_by_reference(resolve(cp_path())), index));
    return;
  }
  // The owner's record stands at the word's place while it is read: a path through the word
  // leads into the owner's context the same way.
  const u8 k = u8_at();
  i32 at;
  // The owner record is appended at the word's place, and its cell is then replaced by the word
  // bound to the owner's context node (data1).
  if ((k & cp::type_mask) == TYPE_OBJECT) {
    at = cp_object(into, (k & cp::s_bit) != 0);
  } else if ((k & cp::type_mask) == TYPE_FUNCTION) {
    at = cp_function(into);
  } else {
    bad();
  }
  *cell_at(into, at) = bound_word(type, sym, cell_at(into, at)->data1, index);
}

addr_t Reader::cp_context(bool& values, bool header) {
  // `header` is false when the caller has already read the context header byte.
  if (header && (u8_at() & cp::type_mask) != TYPE_CONTEXT) bad();
  const u8 f = u8_at();
  const u32 n = count();
  std::vector<i32> symbols(n);
  for (i32& s : symbols) s = symbol(varint());
  const bool on_stack = (f & cp::ctx_on_stack) != 0;
  // Values are read only for a context that is not on the stack.
  values = (f & cp::ctx_values) && !on_stack;
  return make_context(f & cp::ctx_kind, on_stack, (f & cp::ctx_self) != 0, symbols);
}

i32 Reader::cp_object(Cell* into, bool handlers) {
  const u32 class_id = static_cast<u32>(unzigzag(varint()));
  // Without handlers, both change and deep are -1.
  const i32 change = handlers ? unzigzag(varint()) : -1;
  const i32 deep = handlers ? unzigzag(varint()) : -1;
  bool values = false;
  const addr_t ctx = cp_context(values);
  return read_object(into, ctx, class_id, handlers, change, deep, values);
}

i32 Reader::cp_function(Cell* into) {
  const u32 spec_size = count();
  const u32 body_length = count();
  bool values = false;
  const addr_t ctx = cp_context(values);
  check_context(ctx, context::FUNCTION);
  const i32 at = append_function(into, ctx, spec_size, body_length);
  // The spec block (0) is read first and the body block (1) second, each filled from records or
  // shared by reference.
  cp_sub_block(into, at, 0);
  cp_sub_block(into, at, 1);
  end_function(into, at);
  return at;
}

void Reader::cp_sub_block(Cell* into, i32 at, i32 which) {
  bool ref = false;
  u8 h = u8_at();
  // Any new-line prefixes are skipped; a by-reference prefix makes the block share an earlier
  // block's series (data2).
  for (; h == cp::new_line || h == cp::by_reference; h = u8_at()) ref = ref || h == cp::by_reference;
  if ((h & cp::type_mask) != TYPE_BLOCK) bad();
  if (h & cp::s_bit) varint();  // its head index is not used
  if (ref) {
    const Cell selected = resolve(cp_path());
    if (type_of(&selected) != TYPE_BLOCK) bad();
    use_sub_block(into, at, which, selected.data2);
    return;
  }
  const u32 n = count();
  Cell fn = *cell_at(into, at);
  // Records are read straight into the function's own spec (its data2 series) or body block.
  Cell block = which == 0 ? Cell{TYPE_BLOCK, 0, fn.data2, 0} : *function::more(&fn, 0);
  for (u32 i = 0; i < n; ++i) cp_record(&block);
}

void Reader::cp_native(Cell* into, u32 type) {
  const u32 index = varint();
  Cell scratch{TYPE_NONE, 0, 0, 0};
  // The native's spec record is read into a one-cell scratch block, and append_native takes it
  // from there.
  block::make_at(&scratch, 1);
  cp_record(&scratch);
  append_native(into, type, index, scratch);
}

}  // namespace zel::zelbin
