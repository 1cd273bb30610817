// The compact records: a header byte (type id, S bit) after optional prefix bytes (C0h new
// line, C1h by reference), then bytes, varints and zigzags. Integers 0 to 63 are one byte;
// integral floats, times and whole hundredths of percents take the short form.
#include <cmath>
#include <cstring>

#include "datatypes/context.h"
#include "datatypes/date.h"
#include "datatypes/image.h"
#include "datatypes/money_math.h"
#include "datatypes/native.h"
#include "datatypes/tuple.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "runtime/memory.h"
#include "services/zelbin_format.h"
#include "services/zelbin_writer.h"

namespace zel::zelbin {

namespace {

// Rebuilds the double from the cell's two 32-bit halves, data3 as the high word and data2 as the
// low, and copies the bits with memcpy rather than casting the pointer.
double float_of(const Cell* c) {
  const u64 bits = (static_cast<u64>(c->data3) << 32) | c->data2;
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// Whether v is n exactly, within the short form's range, and not -0.0.
bool short_form(double v, double n, double limit) {
  // The range test comes first, so a NaN fails every comparison and takes the long form; the sign
  // test keeps -0.0 long, since a short zero would read back as +0.0.
  return v >= -limit && v <= limit && n == std::trunc(n) && !(n == 0 && std::signbit(v));
}

// Maps a unit width of 1, 2, 4 or 8 bytes to 0..3 so it fits in two bits; any other width also
// gives 0.
u32 log2_of(u32 unit) { return unit == 8 ? 3 : unit == 4 ? 2 : unit == 2 ? 1 : 0; }

}  // namespace

// Seven bits per byte, lowest group first, with the high bit set on every byte but the last: 300
// is written as ACh 02h, and a u32 takes at most five bytes.
void Writer::varint(u32 v) {
  while (v >= 0x80) {
    byte(static_cast<u8>(v | 0x80));
    v >>= 7;
  }
  byte(static_cast<u8>(v));
}

// Appends the n bytes in their memory order; n of 0 appends nothing.
void Writer::bytes(const void* p, std::size_t n) {
  const u8* b = static_cast<const u8*>(p);
  out_.insert(out_.end(), b, b + n);
}

// Writes the S-bit short form, a zigzag varint, when the value is exact, and otherwise the plain
// type byte and the eight bytes of the double, low half first.
void Writer::cp_float(u8 type, double v, bool percent) {
  if (percent) {
    // The percent is held as a fraction, so 0.25 gives n = 25 and takes the short form, while
    // 0.125 rounds to 13 and fails the next check.
    const double n = std::round(v * 100.0);  // half away from zero
    // The limit keeps n inside i32 (21474836 × 100 = 2147483600), and n / 100.0 == v rejects any
    // value that rounding changed, such as 0.125 above.
    if (short_form(v, n, 21474836.0) && n / 100.0 == v) {
      byte(type | cp::s_bit);
      varint(zigzag(static_cast<i32>(n)));
      return;
    }
  } else if (short_form(v, std::trunc(v), 2147483000.0) && std::trunc(v) == v) {
    byte(type | cp::s_bit);
    varint(zigzag(static_cast<i32>(v)));
    return;
  }
  // The low 32 bits go first and the high 32 second, the same split as data2 and data3 in
  // float_of.
  u64 bits;
  std::memcpy(&bits, &v, 8);
  byte(type);
  u32le(static_cast<u32>(bits));
  u32le(static_cast<u32>(bits >> 32));
}

void Writer::cp_value(const Cell* c) {
  const u32 t = type_of(c);
  const u8 type = static_cast<u8>(t);
  // The new-line prefix precedes everything else in the record, including the by-reference prefix
  // that cp_node_value may write after it.
  if (c->header & kNewLineFlag) byte(cp::new_line);
  switch (t) {
    case TYPE_INTEGER: {
      const i32 v = static_cast<i32>(c->data2);
      // Integers 0 to 63 fold into the header byte itself; negatives and larger values take the
      // type byte and a zigzag varint.
      if (v >= 0 && v < 64) {
        byte(static_cast<u8>(cp::small_integer + v));
      } else {
        byte(type);
        varint(zigzag(v));
      }
      return;
    }
    // A logic value is a single dedicated byte with no type byte.
    case TYPE_LOGIC: byte(c->data1 ? cp::logic_true : cp::logic_false); return;
    case TYPE_NONE:
    case TYPE_UNSET: byte(type); return;
    case TYPE_DATATYPE: byte(type); varint(c->data1); return;
    case TYPE_CHAR: byte(type); varint(c->data2); return;
    case TYPE_FLOAT:
    case TYPE_TIME:
    case TYPE_PERCENT: cp_float(type, float_of(c), t == TYPE_PERCENT); return;
    case TYPE_PAIR:
      byte(type);
      // The pair is written as two signed zigzag varints: x from data2, then y from data3.
      varint(zigzag(static_cast<i32>(c->data2)));  // x, y
      varint(zigzag(static_cast<i32>(c->data3)));
      return;
    // The point words are written raw, unconverted.
    case TYPE_POINT2D: byte(type); u32le(c->data1); u32le(c->data2); return;
    case TYPE_POINT3D: byte(type); u32le(c->data1); u32le(c->data2); u32le(c->data3); return;
    case TYPE_DATE: {
      const bool time = (c->data1 & date::kHasTime) != 0;
      // The S bit marks a date with a time, and only then do data2 and data3 follow; data1 is
      // always written.
      byte(static_cast<u8>(type | (time ? cp::s_bit : 0)));
      u32le(c->data1);
      if (time) {
        u32le(c->data2);
        u32le(c->data3);
      }
      return;
    }
    case TYPE_TYPESET: {
      const u8* b = typeset::bytes(c);
      u8 k = 12;
      while (k > 0 && b[k - 1] == 0) --k;
      byte(type);
      byte(k);
      bytes(b, k);
      return;
    }
    case TYPE_TUPLE: {
      const int length = tuple::length_of(c);
      // Length 3 needs no length byte; any other length sets S and writes the length. The tuple's
      // bytes are read from data1 onward in the cell.
      if (length == 3) {
        byte(type);
      } else {
        byte(type | cp::s_bit);
        byte(static_cast<u8>(length));
      }
      bytes(&c->data1, static_cast<std::size_t>(length));
      return;
    }
    case TYPE_MONEY:
      // The money sign travels in the S bit, and then the 12 bytes from data1 onward follow
      // unchanged.
      byte(static_cast<u8>(type | ((c->header & money::kSignFlag) ? cp::s_bit : 0)));
      bytes(&c->data1, 12);
      return;
    // An issue is written as its index in the symbol table.
    case TYPE_ISSUE: byte(type); varint(symbol(static_cast<i32>(c->data2))); return;
    case TYPE_NATIVE:
    case TYPE_ACTION:
      byte(type);
      native_body(c);
      return;
    case TYPE_OP:
      // An op! wrapping a routine! has no codec; refuse fires before the header byte is written.
      if (native::wrapped_type(c) == TYPE_ROUTINE) refuse(c);
      byte(type);
      op_body(c);
      return;
    case TYPE_ERROR:
      byte(type);
      error_body(c);
      return;
    // Every remaining type either owns a node or is refused, and cp_node_value sorts them out.
    default: cp_node_value(c); return;
  }
}

void Writer::cp_node_value(const Cell* c) {
  const u32 t = type_of(c);
  const u8 type = static_cast<u8>(t);
  const bool word = word::any_word_q(t);
  // refuse does not return, so none of these types reaches a header byte.
  if (refused_q(t) || t == TYPE_SYMBOL || t == TYPE_CONTEXT || t == TYPE_SERIES) refuse(c);
  // A global word is only its type byte and symbol index, with no S bit and no context record.
  if (word && global_q(c)) {
    byte(type);
    varint(symbol(static_cast<i32>(c->data2)));
    return;
  }
  // Words, objects and functions are keyed by their context in data1; every other node is keyed by
  // its series in data2.
  const bool by_context = word || t == TYPE_OBJECT || t == TYPE_FUNCTION;
  const bool recorded = t != TYPE_IMAGE || c->data2 != 0;  // an image without pixels: no node
  // A non-null ref means the node was met before; otherwise enter has already recorded the node,
  // so the positions of its contents count from 0.
  const Path* ref = recorded ? enter(by_context ? c->data1 : c->data2) : nullptr;
  // The prefix comes before the header, so the reader knows before the type that the record ends
  // in a path rather than contents.
  if (ref) byte(cp::by_reference);
  const bool buffer = !by_context && t != TYPE_IMAGE;
  const SeriesBuffer* s = buffer ? memory::series_of(c->data2) : nullptr;
  const u32 unit = s ? memory::unit_of(s) : 0;
  // The unit count is the byte length divided by the unit width, with a zero width read as 1: 10
  // bytes of 2-byte units give 5.
  const u32 units = s ? (s->tail - s->offset) / (unit ? unit : 1) : 0;
  // The S bit says a nonzero data1 follows as a varint; a zero data1 is left out.
  const auto headed = [&] {
    byte(static_cast<u8>(type | (c->data1 ? cp::s_bit : 0)));
    if (c->data1) varint(c->data1);
  };
  switch (t) {
    case TYPE_OBJECT:
      // S is set only for a fresh object with a handler series, because only the body below
      // carries the two event values.
      byte(static_cast<u8>(type | (!ref && c->data3 ? cp::s_bit : 0)));
      if (!ref) cp_object_body(c);
      break;
    case TYPE_FUNCTION:
      byte(type);
      if (!ref) function_body(c);
      break;
    case TYPE_MAP:
      byte(type);
      if (!ref) map_pairs(s);
      break;
    case TYPE_STRING:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_TAG:
    case TYPE_EMAIL:
    case TYPE_REF:
      headed();
      if (!ref) {
        // The count and the unit share one varint, shifted left two bits with log2_of in the low
        // bits: 5 units of 2 bytes give (5 << 2) | 1 = 21.
        varint((units << 2) | log2_of(unit));
        bytes(arena::at(s->offset), units * unit);
      }
      break;
    case TYPE_BINARY:
      headed();
      if (!ref) {
        // A binary! is counted in bytes, with no unit bits.
        varint(units);
        bytes(arena::at(s->offset), units);
      }
      break;
    case TYPE_VECTOR:
      headed();
      if (!ref) {
        // data3 and the unit's log2 share a single byte.
        byte(static_cast<u8>((c->data3 << 2) | log2_of(unit)));
        varint(units);
        bytes(arena::at(s->offset), units * unit);
      }
      break;
    case TYPE_BITSET:
      // The complement bit is written even for a reference, since it is read from the buffer
      // rather than from the contents.
      byte(static_cast<u8>(type | ((s->flags & series_flag::complement) ? cp::s_bit : 0)));
      if (!ref) {
        varint(units);
        bytes(arena::at(s->offset), units);
      }
      break;
    case TYPE_IMAGE:
      headed();
      if (!ref) {
        // Width and height come before the raw pixels, 4 bytes each, so the reader can size the
        // image.
        varint(static_cast<u32>(image::width_of(c)));
        varint(static_cast<u32>(image::height_of(c)));
        image_pixels(c);
      }
      break;
    default:
      if (word) {
        // S is always set on a bound word. Its symbol and the zigzag of data3 follow, and the
        // owner's record is written only the first time the context is met.
        byte(type | cp::s_bit);
        varint(symbol(static_cast<i32>(c->data2)));
        varint(zigzag(static_cast<i32>(c->data3)));
        if (!ref) {
          // The owner's record follows, its header byte K naming the owner's type.
          const Cell owner = *context::owner(c->data1);
          if (type_of(&owner) == TYPE_OBJECT) {
            byte(static_cast<u8>(TYPE_OBJECT | (owner.data3 ? cp::s_bit : 0)));
            cp_object_body(&owner);
          } else {
            byte(TYPE_FUNCTION);
            function_body(&owner);
          }
        }
        break;
      }
      // The block types and hash!.
      headed();
      if (!ref) all_cells(s);
      break;
  }
  // A reference closes with its path. A fresh node pops its level so the following sibling resumes
  // the outer count, and an image without pixels never entered a level.
  if (ref) {
    cp_path(*ref);
  } else if (recorded) {
    leave();
  }
}

void Writer::cp_object_body(const Cell* object) {
  // The object's data2 comes first, then the two event values when a handler series exists, and
  // last the context record.
  varint(zigzag(static_cast<i32>(object->data2)));
  if (object->data3) {
    const Cell* events = arena::as<Cell>(memory::series_of(object->data3)->offset);
    varint(zigzag(static_cast<i32>(events[0].data1)));
    varint(zigzag(static_cast<i32>(events[1].data1)));
  }
  cp_context(object->data1);
}

void Writer::cp_context(addr_t ctx) {
  const Cell* cc = context::cell(ctx);
  const bool on_stack = (cc->header & context::kOnStack) != 0;
  const i32 n = context::word_count(ctx);
  const bool values = values_q(ctx);
  // One flags byte holds the context kind together with the on-stack, self and values bits.
  u8 f = static_cast<u8>(context::kind_of(cc));
  if (on_stack) f |= cp::ctx_on_stack;
  if (cc->header & context::kSelf) f |= cp::ctx_self;
  if (values) f |= cp::ctx_values;
  byte(TYPE_CONTEXT);
  byte(f);
  varint(static_cast<u32>(n));
  // The word symbols are written in context order, and the values, if any, follow in that same
  // order.
  for (i32 i = 0; i < n; ++i) varint(symbol(static_cast<i32>(context::get_word_at(ctx, i)->data2)));
  context_values(ctx);
}

void Writer::cp_path(const Path& path) {
  varint(path.length);
  // The length comes first, then each level's position from the outermost inward.
  for (u32 i = 0; i < path.length; ++i) varint(path_store_[path.offset + i]);
}

}  // namespace zel::zelbin
