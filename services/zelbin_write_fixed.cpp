// The fixed records: a header word H (type id in bits 0-7, flags above) and further 32-bit
// words; raw bytes are padded to a multiple of 4, and a float-valued record starts on a multiple
// of 8 bytes of the records area (a zero padding word goes before it when needed).
#include <cstring>

#include "datatypes/context.h"
#include "datatypes/image.h"
#include "datatypes/money_math.h"
#include "datatypes/native.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "runtime/memory.h"
#include "services/zelbin_format.h"
#include "services/zelbin_writer.h"

namespace zel::zelbin {

void Writer::fx_raw(const void* p, std::size_t n) {
  // Padding depends on the total size of out_, so alignment is measured from the start of the
  // records: 5 bytes written on a 4-byte boundary get 3 zero bytes.
  bytes(p, n);
  while (out_.size() % 4 != 0) byte(0);
}

void Writer::fx_value(const Cell* c) {
  const u32 t = type_of(c);
  // H carries the type id in its low bits and the new-line flag above them.
  u32 h = t | ((c->header & kNewLineFlag) ? fx::new_line : 0);
  switch (t) {
    case TYPE_UNSET:
    case TYPE_NONE: u32le(h); return;
    case TYPE_LOGIC:
    // Logic and datatype take their payload from data1; char and integer take theirs from data2.
    case TYPE_DATATYPE: u32le(h); u32le(c->data1); return;
    case TYPE_CHAR:
    case TYPE_INTEGER: u32le(h); u32le(c->data2); return;
    case TYPE_PAIR: u32le(h); u32le(c->data2); u32le(c->data3); return;  // x, y
    case TYPE_POINT2D: u32le(h); u32le(c->data1); u32le(c->data2); return;
    case TYPE_POINT3D:
    case TYPE_TYPESET:
    case TYPE_TUPLE:
    case TYPE_MONEY:
      // These four types share H plus three raw data words; the tuple's length goes in H's unit
      // field and the money sign in a flag.
      if (t == TYPE_TUPLE) h |= static_cast<u32>(tuple::length_of(c)) << fx::unit_shift;
      if (t == TYPE_MONEY && (c->header & money::kSignFlag)) h |= fx::money_negative;
      u32le(h);
      u32le(c->data1);
      u32le(c->data2);
      u32le(c->data3);
      return;
    // A date writes data3 before data2, unlike the order used for the other types.
    case TYPE_DATE: u32le(h); u32le(c->data1); u32le(c->data3); u32le(c->data2); return;
    case TYPE_ISSUE: u32le(h); u32le(symbol(static_cast<i32>(c->data2))); return;
    case TYPE_FLOAT:
    case TYPE_PERCENT:
    case TYPE_TIME:
      // Every fixed write is a multiple of 4 bytes, so out_ is at most 4 off a multiple of 8 and
      // one padding word is enough; at size 12 a padding word moves H to 16. The high half, data3,
      // is then written before data2.
      if (out_.size() % 8 != 0) u32le(fx::padding);
      u32le(h);
      u32le(c->data3);
      u32le(c->data2);
      return;
    case TYPE_NATIVE:
    case TYPE_ACTION:
      u32le(h);
      native_body(c);
      return;
    case TYPE_OP:
      if (native::wrapped_type(c) == TYPE_ROUTINE) refuse(c);
      // The wrapped type rides in H above op_shift, and the wrapped value follows in op_body.
      u32le(h | (native::wrapped_type(c) << fx::op_shift));
      op_body(c);
      return;
    case TYPE_ERROR:
      u32le(h);
      error_body(c);
      return;
    default: fx_node_value(c, h); return;
  }
}

void Writer::fx_node_value(const Cell* c, u32 h) {
  const u32 t = type_of(c);
  const bool word = word::any_word_q(t);
  if (refused_q(t) || t == TYPE_SYMBOL || t == TYPE_CONTEXT || t == TYPE_SERIES) refuse(c);
  if (word && global_q(c)) {
    // A global word takes three words: H with the global flag, the symbol index and data3. The
    // compact form drops data3.
    u32le(h | fx::global_or_set);
    u32le(symbol(static_cast<i32>(c->data2)));
    u32le(c->data3);
    return;
  }
  const bool by_context = word || t == TYPE_OBJECT || t == TYPE_FUNCTION;
  const bool recorded = t != TYPE_IMAGE || c->data2 != 0;  // an image without pixels: no node
  const Path* ref = recorded ? enter(by_context ? c->data1 : c->data2) : nullptr;
  // Here the reference is a flag in H, not a separate prefix.
  if (ref) h |= fx::by_reference;
  const bool buffer = !by_context && t != TYPE_IMAGE;
  const SeriesBuffer* s = buffer ? memory::series_of(c->data2) : nullptr;
  const u32 unit = s ? memory::unit_of(s) : 0;
  const u32 units = s ? (s->tail - s->offset) / (unit ? unit : 1) : 0;
  switch (t) {
    case TYPE_OBJECT:
      u32le(h | (c->data3 ? fx::handlers : 0));
      if (!ref) fx_object_body(c);
      break;
    case TYPE_FUNCTION:
      u32le(h);
      if (!ref) function_body(c);
      break;
    case TYPE_MAP:
      u32le(h);
      if (!ref) map_pairs(s);
      break;
    case TYPE_STRING:
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_TAG:
    case TYPE_EMAIL:
    case TYPE_REF:
    case TYPE_BINARY:
    case TYPE_VECTOR:
      // The unit width sits in H and data1 always follows; the count, a vector's data3 and the
      // padded bytes are written only for a fresh node, so 3 units of 2 bytes give 6 bytes plus 2
      // of padding.
      u32le(h | (unit << fx::unit_shift));
      u32le(c->data1);
      if (!ref) {
        u32le(units);
        if (t == TYPE_VECTOR) u32le(c->data3);
        fx_raw(arena::at(s->offset), units * unit);
      }
      break;
    case TYPE_BITSET:
      // The complement flag is written even for a reference.
      u32le(h | ((s->flags & series_flag::complement) ? fx::complemented : 0));
      if (!ref) {
        u32le(units);
        fx_raw(arena::at(s->offset), units);
      }
      break;
    case TYPE_IMAGE:
      u32le(h);
      u32le(c->data1);
      if (!ref) {
        u32le(c->data3);  // width in bits 0-15, height in 16-31
        image_pixels(c);  // 4 bytes a pixel: no padding
      }
      break;
    default:
      if (word) {
        u32le(h);
        u32le(symbol(static_cast<i32>(c->data2)));
        u32le(c->data3);
        if (!ref) {
          // A bound word met for the first time carries its owner's object or function record.
          const Cell owner = *context::owner(c->data1);
          if (type_of(&owner) == TYPE_OBJECT) {
            u32le(TYPE_OBJECT | (owner.data3 ? fx::handlers : 0));
            fx_object_body(&owner);
          } else {
            u32le(TYPE_FUNCTION);
            function_body(&owner);
          }
        }
        break;
      }
      u32le(h);  // the block types and hash!
      u32le(c->data1);
      if (!ref) all_cells(s);
      break;
  }
  // After a reference's header words the path record follows; a fresh node pops its level.
  if (ref) {
    fx_reference(*ref);
  } else if (recorded) {
    leave();
  }
}

void Writer::fx_object_body(const Cell* object) {
  // data2 comes first, then the two event values when there is a handler series, then the context.
  u32le(object->data2);
  if (object->data3) {
    const Cell* events = arena::as<Cell>(memory::series_of(object->data3)->offset);
    u32le(events[0].data1);
    u32le(events[1].data1);
  }
  fx_context(object->data1);
}

void Writer::fx_context(addr_t ctx) {
  const Cell* cc = context::cell(ctx);
  const bool on_stack = (cc->header & context::kOnStack) != 0;
  const i32 n = context::word_count(ctx);
  const bool values = values_q(ctx);
  // The context kind sits above ctx_kind_shift in H, with the self, on-stack and values flags
  // beside it.
  u32 h = TYPE_CONTEXT | (context::kind_of(cc) << fx::ctx_kind_shift);
  if (cc->header & context::kSelf) h |= fx::ctx_self;
  if (on_stack) h |= fx::ctx_on_stack;
  if (values) h |= fx::ctx_values;
  u32le(h);
  u32le(static_cast<u32>(n));
  for (i32 i = 0; i < n; ++i) u32le(symbol(static_cast<i32>(context::get_word_at(ctx, i)->data2)));
  context_values(ctx);
}

void Writer::fx_reference(const Path& path) {
  // A marker word precedes the path's length and its positions.
  u32le(fx::reference);
  u32le(path.length);
  for (u32 i = 0; i < path.length; ++i) u32le(path_store_[path.offset + i]);
}

}  // namespace zel::zelbin
