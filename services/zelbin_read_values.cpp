// Making the values the records describe, and the checks that keep outside data from making a
// value the rest of the runtime could not hold: scalars the lexer would refuse, contexts whose
// kind does not fit their owner, words bound past their context, functions whose context does
// not match their spec, natives with a spec of their own.
#include <cmath>
#include <cstring>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/calendar.h"
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/error_catalog_objects.h"
#include "datatypes/function.h"
#include "datatypes/hash.h"
#include "datatypes/image.h"
#include "datatypes/image_backend.h"
#include "datatypes/map.h"
#include "datatypes/money_currencies.h"
#include "datatypes/native.h"
#include "datatypes/native_shape.h"
#include "datatypes/natives.h"
#include "datatypes/ownership.h"
#include "datatypes/tuple.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "platform/imaging/image_codecs.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/zelbin_format.h"
#include "services/zelbin_reader.h"

namespace zel::zelbin {

namespace {

// Accepts ids from 1 up to TYPE_COUNT - 1, except the symbol, context and series ids; 0 and
// anything at or past TYPE_COUNT fail.
bool datatype_id_q(u32 id) {
  return id >= 1 && id < TYPE_COUNT && id != TYPE_SYMBOL && id != TYPE_CONTEXT &&
         id != TYPE_SERIES;
}

// Checks the packed month and day against the table below, and the time double whose low half is
// in data2 and high half in data3.
bool date_q(const Cell& c) {
  const u32 packed = c.data1;
  const i32 month = date::month_of(packed);
  const i32 day = date::day_of(packed);
  // February allows 29 here; the next check takes the 29th back in years that are not leap years.
  static constexpr i32 kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  if (month == 2 && day == 29 && !date::leap_year_q(date::year_of(packed))) return false;
  const u64 bits = (static_cast<u64>(c.data3) << 32) | c.data2;
  double time;
  std::memcpy(&time, &bits, 8);
  // Without the time flag all 64 bits must be zero, so a stored -0.0 fails too, since its sign bit
  // is set.
  if (!date::has_time_q(packed)) return bits == 0;
  // A time of 3600.0 passes, as does -100000.0 (under two days); an infinity, a NaN or 200000.0
  // fails.
  return std::isfinite(time) && std::fabs(time) < 2.0 * date::kSecondsPerDay;
}

// Reads the 12 bytes that start at data1. Byte 0 is a currency index, where 0 means none and any
// other value must name a known currency. Bytes 1 to 11 hold two decimal digits each, one per
// nibble, so 0x49 passes and 0x4A fails.
bool money_q(const Cell& c) {
  const u8* b = reinterpret_cast<const u8*>(&c.data1);
  if (b[0] != 0 && money::currency_code(b[0]) == nullptr) return false;
  for (int i = 1; i < 12; ++i) {
    if ((b[i] >> 4) > 9 || (b[i] & 0xF) > 9) return false;
  }
  return true;
}

// Only bits for real type ids may be set: bit 0 and every bit from TYPE_COUNT up to 95 must be
// clear.
bool typeset_q(const Cell& c) {
  if (typeset::has_q(&c, 0)) return false;
  for (u32 t = TYPE_COUNT; t < 96; ++t) {
    if (typeset::has_q(&c, t)) return false;
  }
  return true;
}

// The element type and byte size pairs a vector may hold. Char and integer take 1, 2 or 4 bytes,
// float takes 4 or 8, and percent takes only 8; any other element type fails.
bool vector_element_q(u32 type, u32 size) {
  switch (type) {
    case TYPE_CHAR:
    case TYPE_INTEGER: return size == 1 || size == 2 || size == 4;
    case TYPE_FLOAT: return size == 4 || size == 8;
    case TYPE_PERCENT: return size == 8;
    default: return false;
  }
}

// A new series of `count` units (at least one of room) holding the given bytes.
addr_t series_of_bytes(u32 count, u32 unit, const u8* bytes) {
  // A count of 0 still gets room for one unit, so the node exists. The tail is then set from the
  // real count, so an empty series ends up with tail equal to offset.
  const addr_t node = memory::alloc_series(count ? static_cast<i32>(count) : 1,
                                           static_cast<i32>(unit), 0);
  SeriesBuffer* s = memory::series_of(node);
  // The caller must supply count * unit readable bytes, taken from the payload.
  std::memcpy(arena::at(s->offset), bytes, static_cast<std::size_t>(count) * unit);
  s->tail = s->offset + count * unit;
  return node;
}

}  // namespace

// The index is the cell count before the append: a block of 3 cells gives the new cell index 3.
i32 Reader::append(Cell* into, const Cell& value) {
  const i32 at = cells_of(into);
  *series::alloc_tail_cell(memory::buffer_of(into->data2)) = value;
  return at;
}

// Types not listed here pass without a check. bad() does not return, so a value that does not fit
// is never appended.
void Reader::check_scalar(const Cell& c) {
  bool fits = true;
  switch (type_of(&c)) {
    case TYPE_DATATYPE: fits = datatype_id_q(c.data1); break;
    // A char holds at most the highest Unicode code point, 10FFFFh.
    case TYPE_CHAR: fits = c.data2 <= 0x10FFFF; break;
    case TYPE_DATE: fits = date_q(c); break;
    case TYPE_MONEY: fits = money_q(c); break;
    case TYPE_TUPLE: {
      const int n = tuple::length_of(&c);
      fits = n >= tuple::kMinLength && n <= tuple::kMaxLength;
      break;
    }
    case TYPE_TYPESET: fits = typeset_q(c); break;
    default: break;
  }
  if (!fits) bad();
}

// Unit is the byte width of one character. Head may equal count, which is the tail position. Only
// 4-byte units are checked value by value; 1- and 2-byte units are taken as they are.
i32 Reader::append_units(Cell* into, u32 type, u32 head, u32 unit, u32 count, const u8* units) {
  if (unit != 1 && unit != 2 && unit != 4) bad();
  if (head > count) bad();
  if (unit == 4) {
    for (u32 i = 0; i < count; ++i) {
      // The index is widened before the multiply, so the byte offset cannot wrap in 32 bits.
      if (load_u32(units + 4 * static_cast<std::size_t>(i)) > 0x10FFFF) bad();
    }
  }
  return append(into, Cell{type, head, series_of_bytes(count, unit, units), 0});
}

// The element type goes in data3 and the element size is the series unit, so the pairing is
// checked before any allocation.
i32 Reader::append_vector(Cell* into, u32 head, u32 elements, u32 size, u32 count,
                          const u8* bytes) {
  if (!vector_element_q(elements, size) || head > count) bad();
  return append(into, Cell{TYPE_VECTOR, head, series_of_bytes(count, size, bytes), elements});
}

// The bytes are kept as given, and the head is always 0. Complement is a flag on the series node,
// not on the cell.
i32 Reader::append_bitset(Cell* into, bool complemented, u32 count, const u8* bytes) {
  const addr_t node = series_of_bytes(count, 1, bytes);
  if (complemented) memory::set_series_flags(node, series_flag::complement);
  return append(into, Cell{TYPE_BITSET, 0, node, 0});
}

// The product is taken in 64 bits, so 70000 x 70000 cannot wrap below the caps before the check.
// With the pixel cap passed, pixels * 4 fits, and take then checks that those bytes are present.
const u8* Reader::image_bytes(u32 width, u32 height) {
  namespace imaging = platform::imaging;
  const u64 pixels = u64{width} * height;
  if (width > imaging::kMaxSide || height > imaging::kMaxSide || pixels > imaging::kMaxPixels) {
    bad();
  }
  return take(static_cast<std::size_t>(pixels) * 4);
}

i32 Reader::append_image(Cell* into, u32 head, u32 width, u32 height, const u8* pixels) {
  // Width * height is computed in 32 bits here. This holds only because the sizes already passed
  // the caps in image_bytes. Head is a pixel index and may equal the pixel count.
  if (head > width * height) bad();
  const i32 w = static_cast<i32>(width), h = static_cast<i32>(height);
  Cell c;
  image::make_at(&c, image::make_from_memory(w, h, 0, pixels), w, h);
  // Head is set after make_at, so it overrides whatever data1 make_at wrote.
  c.data1 = head;
  return append(into, c);
}

// Keeps the global word index plus 1 for each symbol, so 0 can mean "not looked up yet". The first
// time symbol 7 is met, word::make_at fills data3 with, say, 0, and 1 is stored; every later call
// returns data3 = 0 with no lookup.
Cell Reader::global_word(u32 type, i32 symbol) {
  const auto at = static_cast<std::size_t>(symbol);
  // Grows the cache with zeros up to the largest symbol id seen so far.
  if (at >= global_indexes_.size()) global_indexes_.resize(at + 1, 0);
  if (global_indexes_[at] == 0) {
    Cell w{TYPE_UNSET, 0, 0, 0};
    word::make_at(symbol, &w);
    global_indexes_[at] = w.data3 + 1;
  }
  return Cell{type, context::global(), static_cast<u32>(symbol), global_indexes_[at] - 1};
}

// The index must fall within the context's words, and the word stored there must resolve to the
// same symbol id as the one given.
Cell Reader::bound_word(u32 type, i32 symbol, addr_t context, i32 index) {
  if (index < 0 || index >= context::word_count(context)) bad();
  const Cell* own = context::get_word_at(context, index);
  if (symbol_table::resolve(static_cast<i32>(own->data2)) != symbol_table::resolve(symbol)) bad();
  return Cell{type, context, static_cast<u32>(symbol), static_cast<u32>(index)};
}

// Root is a top-level position in the target block, and the cell there must be an object or a
// function; the word is bound to that value's context. An index of -1 asks the context to find the
// word by symbol instead of naming its position.
Cell Reader::root_word(u32 type, i32 symbol, u32 root, i32 index) {
  if (root >= static_cast<u32>(cells_of(target_))) bad();
  const Cell* owner = cell_at(target_, static_cast<i32>(root));
  if (type_of(owner) != TYPE_OBJECT && type_of(owner) != TYPE_FUNCTION) bad();
  const addr_t context = owner->data1;
  if (index == -1) {
    const i32 found = context::find_word(context, symbol, true);
    return Cell{type, context, static_cast<u32>(symbol), static_cast<u32>(found)};
  }
  return bound_word(type, symbol, context, index);
}

addr_t Reader::make_context(u32 kind, bool on_stack, bool self,
                            const std::vector<i32>& symbols) {
  const i32 n = static_cast<i32>(symbols.size());
  // Words are added one at a time. A duplicate does not raise the count, which is what the check
  // after the loop catches.
  const addr_t ctx = context::create(n, on_stack, self, 0, kind);
  for (i32 symbol : symbols) {
    const Cell w{TYPE_WORD, ctx, static_cast<u32>(symbol), 0};
    context::add_word(ctx, &w);
  }
  if (context::word_count(ctx) != n) bad();  // a word listed twice
  if (!on_stack) {
    // For a context that is not on the stack, the values tail is moved back to the start. Values
    // then arrive one by one through append, so a path never sees a value slot that has not been
    // read yet.
    SeriesBuffer* values = memory::series_of(context::cell(ctx)->data2);
    values->tail = values->offset;
  }
  return ctx;
}

// A function context must be of the function kind and on the stack. Any other context must not be
// of the function kind, must be at most OBJECT, and must not be on the stack.
void Reader::check_context(addr_t ctx, u32 kind) {
  const Cell* cc = context::cell(ctx);
  const bool on_stack = (cc->header & context::kOnStack) != 0;
  const u32 k = context::kind_of(cc);
  const bool fits = kind == context::FUNCTION ? k == context::FUNCTION && on_stack
                                              : k != context::FUNCTION && k <= context::OBJECT &&
                                                    !on_stack;
  if (!fits) bad();
}

// When a context not on the stack came without values, its values block gets one unset per word. A
// context of 3 words gets 3 unset cells, so the value count matches the word count. On-stack
// contexts are skipped.
void Reader::end_values(addr_t ctx, bool values) {
  const Cell* cc = context::cell(ctx);
  if (values || (cc->header & context::kOnStack)) return;
  Cell block{TYPE_BLOCK, 0, cc->data2, 0};
  for (i32 i = context::word_count(ctx); i > 0; --i) append(&block, Cell{TYPE_UNSET, 0, 0, 0});
}

void Reader::make_op(Cell* into, i32 at) {
  // The value must already be in the block, and op::check_spec must accept its spec.
  if (at >= cells_of(into)) bad();
  Cell v = *cell_at(into, at);
  const u32 t = type_of(&v);
  if ((t != TYPE_NATIVE && t != TYPE_ACTION && t != TYPE_FUNCTION) || !op::check_spec(v.data2)) {
    bad();
  }
  // For a function, the unwrapped cell is stored in the OP slot of its more block before the
  // header is rewritten.
  if (t == TYPE_FUNCTION) *function::more(&v, function::OP) = v;
  // The new header keeps op as the type, moves the wrapped type to bit 16 and up, and keeps only
  // the new-line flag from the old header.
  v.header = TYPE_OP | (t << 16) | (v.header & kNewLineFlag);
  *cell_at(into, at) = v;
}

void Reader::use_sub_block(Cell* into, i32 at, i32 which, addr_t node) {
  Cell fn = *cell_at(into, at);
  // Which 0 replaces the spec node. The copy is also written as the context's owner, so the owner
  // cell matches the cell in the block. Any other value of which sets the BODY slot instead.
  if (which == 0) {
    fn.data2 = node;
    *cell_at(into, at) = fn;
    *context::owner(fn.data1) = fn;
  } else {
    *function::more(&fn, function::BODY) = Cell{TYPE_BLOCK, 0, node, 0};
  }
}

i32 Reader::append_object(Cell* into, addr_t ctx, u32 class_id, bool handlers, i32 change,
                          i32 deep) {
  const i32 n = context::word_count(ctx);
  // In user mode the class id taken from the payload is discarded and set to all ones.
  Cell o{TYPE_OBJECT, ctx, mode_ == Mode::user ? 0xFFFFFFFFu : class_id, 0};
  if (handlers) {
    // Change and deep are word positions in the context, or -1 for none. They are kept as the
    // first cell of two pair cells in a 2-cell series in data3.
    if (change < -1 || change >= n || deep < -1 || deep >= n) bad();
    o.data3 = memory::alloc_cells(2);
    const addr_t events = memory::buffer_of(o.data3);
    *series::alloc_tail_cell(events) = Cell{TYPE_PAIR, static_cast<u32>(change), 0, 0};
    *series::alloc_tail_cell(memory::buffer_of(o.data3)) =
        Cell{TYPE_PAIR, static_cast<u32>(deep), 0, 0};
  }
  *context::owner(ctx) = o;
  // The owner is set before the append, so a path through a word of this context already finds
  // this object while its values are still being read.
  return append(into, o);
}

// Runs after the values are read. Only an object with handlers whose deep entry is 0 or more gets
// bound; a stored -1 reads back as -1 and skips the binding.
void Reader::end_object(Cell* into, i32 at) {
  Cell o = *cell_at(into, at);
  if (o.data3 == 0) return;
  const Cell* events = arena::as<Cell>(memory::series_of(o.data3)->offset);
  if (static_cast<i32>(events[1].data1) >= 0) ownership::bind_object(&o);
}

i32 Reader::append_function(Cell* into, addr_t ctx, u32 spec_size, u32 body_length) {
  // A declared size larger than kReserveCells only reserves kReserveCells cells, so a large number
  // in the payload cannot force a large allocation up front; the series grow as records are
  // appended.
  const auto reserve = [](u32 n) {
    return static_cast<i32>(n < static_cast<u32>(kReserveCells) ? n : kReserveCells);
  };
  const addr_t spec = memory::alloc_cells(reserve(spec_size));
  const addr_t body = memory::alloc_cells(reserve(body_length));
  const addr_t more = memory::alloc_cells(function::MORE_CELLS);
  *series::alloc_tail_cell(memory::buffer_of(more)) = Cell{TYPE_BLOCK, 0, body, 0};
  for (i32 i = 1; i < function::MORE_CELLS; ++i) {
    *series::alloc_tail_cell(memory::buffer_of(more)) = Cell{TYPE_UNSET, 0, 0, 0};
  }
  const Cell fn{TYPE_FUNCTION, ctx, spec, more};
  *context::owner(ctx) = fn;
  return append(into, fn);
}

// Runs once the spec has been read. function::validate checks the spec first; the context is then
// compared with the one the spec makes, word by word, by resolved symbol id.
void Reader::end_function(Cell* into, i32 at) {
  const Cell fn = *cell_at(into, at);
  const Cell spec{TYPE_BLOCK, 0, fn.data2, 0};
  function::validate(&spec);
  // The context must be the one the spec makes: calls size their frames from the spec.
  const addr_t expected = context::make_from_spec(&spec, true, false, context::FUNCTION);
  const i32 n = context::word_count(fn.data1);
  if (context::word_count(expected) != n) bad();
  for (i32 i = 0; i < n; ++i) {
    const i32 a = static_cast<i32>(context::get_word_at(fn.data1, i)->data2);
    const i32 b = static_cast<i32>(context::get_word_at(expected, i)->data2);
    if (symbol_table::resolve(a) != symbol_table::resolve(b)) bad();
  }
}

i32 Reader::append_native(Cell* into, u32 type, u32 index, const Cell& scratch) {
  // The scratch block must hold exactly one cell, the spec block. Its new-line flag is cleared so
  // it compares and stores as a plain value.
  if (cells_of(&scratch) != 1 || type_of(cell_at(&scratch, 0)) != TYPE_BLOCK) bad();
  Cell spec = *cell_at(&scratch, 0);
  cell::clear_new_line(&spec);
  const bool action = type == TYPE_ACTION;
  const u32 limit = action ? native::kActionCount : natives::kCount;
  // The index is 1-based and may equal the limit.
  if (index < 1 || index > limit) bad();
  // In boot mode the native is made from the spec and the number, and its shape is recorded. The
  // result is copied out before the two stack cells are popped, and the spec is appended after it.
  if (mode_ == Mode::boot) {
    if (!action && natives::entry(static_cast<i32>(index)) == &natives::unavailable) bad();
    Cell* made = block::push_only_star(2);
    block::append_cell(made, &spec);
    const Cell number{TYPE_INTEGER, 0, index, 0};
    block::append_cell(made, &number);
    Cell* value = native::make(nullptr, made, static_cast<i32>(type));
    native_shape::record(value);
    const Cell v = *value;
    stack::pop(2);
    const i32 at = append(into, v);
    append(into, spec);  // the spec is the next root
    return at;
  }
  // Outside data names a registered entry and must give it its own spec.
  const Cell* own = native_shape::registered(type, index);
  if (own == nullptr) bad();
  Cell own_spec{TYPE_BLOCK, 0, own->data2, 0};
  if (!actions::compare(&own_spec, &spec, actions::STRICT_EQUAL)) bad();
  return append(into, *native_shape::registered(type, index));
}

i32 Reader::append_error(Cell* into, u32 code) {
  // A code is category * 100 + offset: code 305 gives category 3 and position 7, which must be
  // below that category's word count.
  const u32 category = code / 100;
  if (category >= static_cast<u32>(error_catalog::kCategories)) bad();
  const i32 position = static_cast<i32>(code % 100) + 2;
  if (position >= context::word_count(error_catalog::category(static_cast<i32>(category)))) bad();
  Cell number{TYPE_INTEGER, 0, code, 0};
  // The error is copied out before the one stack cell is popped.
  const Cell e = *error::make(nullptr, &number, TYPE_ERROR);
  stack::pop(1);
  return append(into, e);
}

// Needs the word at `at` and its value at `at + 1`. An issue is not set; any other word must be
// bound, and gets the value in its context.
void Reader::set_word(Cell* into, i32 at) {
  const i32 n = cells_of(into);
  if (at + 2 > n) bad();
  Cell w = *cell_at(into, at);
  const Cell v = *cell_at(into, at + 1);
  if (!word::any_word_q(type_of(&w))) bad();
  if (type_of(&w) != TYPE_ISSUE) {
    if (w.data1 == 0) bad();
    low_context::set_in(&w, &v, w.data1, false);
  }
  // What the value's record appended after it (a native's spec) stays, as the next root.
  std::memmove(cell_at(into, at), cell_at(into, at + 2),
               static_cast<std::size_t>(n - at - 2) * sizeof(Cell));
  block::set_length(into, n - 2);
}

void Reader::read_block(Cell* into, u32 type, u32 head, u32 n) {
  if (head > n) bad();
  // The reserve is capped at kReserveCells, as for functions.
  const i32 reserve = static_cast<i32>(n < static_cast<u32>(kReserveCells) ? n : kReserveCells);
  Cell c{TYPE_NONE, 0, 0, 0};
  if (type == TYPE_HASH) {
    hash::make_at(&c, reserve);
  } else {
    block::make_at(&c, reserve);
  }
  // The header is forced to the record's type, and the head is stored in the appended cell. The
  // working copy gets head 0, and the n contents are read into it.
  c.header = type;
  c.data1 = head;
  append(into, c);
  c.data1 = 0;
  for (u32 i = 0; i < n; ++i) record(&c);
  // Hash indexing runs once, over all n cells, after they are read.
  if (type == TYPE_HASH) hash::index_inserted(&c, 0, static_cast<i32>(n));
}

void Reader::read_map(Cell* into, u32 n) {
  // N counts keys and values together, so it must be even; 4 means 2 pairs, with keys at 0 and 2.
  if (n % 2 != 0) bad();
  Cell c{TYPE_NONE, 0, 0, 0};
  map::make_at(&c, nullptr, static_cast<i32>(n / 2 < kReserveCells / 2 ? n / 2 : kReserveCells / 2));
  const i32 at = append(into, c);
  Cell pairs{TYPE_BLOCK, 0, c.data2, 0};
  for (u32 i = 0; i < n; i += 2) {
    record(&pairs);
    // The map cell is taken again from `into` after each record, since an append may have moved
    // that buffer.
    Cell m = *cell_at(into, at);
    // The key is checked and normalised in place before its value is read, and the hashtable entry
    // is added only once the pair is complete.
    check_map_key(&m, &pairs, static_cast<i32>(i));
    record(&pairs);
    low_hashtable::put(m.data3, cell_at(&pairs, static_cast<i32>(i)));
  }
}

// The values block is cut back to ARG1 cells, the fields from ARG1 through STACK are read from
// records, and the files value, saved before the cut, is appended back at the end.
void Reader::read_error(Cell* into, u32 code) {
  const i32 at = append_error(into, code);
  Cell values{TYPE_BLOCK, 0, context::cell(cell_at(into, at)->data1)->data2, 0};
  const Cell files = *cell_at(&values, error::FILES);
  block::set_length(&values, error::ARG1);
  for (i32 f = error::ARG1; f <= error::STACK; ++f) record(&values);
  append(&values, files);
}

// One record per word when values are present; otherwise end_values fills unsets.
void Reader::read_values(addr_t ctx, bool values) {
  if (values) {
    Cell block{TYPE_BLOCK, 0, context::cell(ctx)->data2, 0};
    for (i32 i = context::word_count(ctx); i > 0; --i) record(&block);
  }
  end_values(ctx, values);
}

i32 Reader::read_object(Cell* into, addr_t ctx, u32 class_id, bool handlers, i32 change, i32 deep,
                        bool values) {
  // The order matters: the context is checked, the object is appended so paths can reach it, the
  // values are read, and only then is binding done.
  check_context(ctx, context::OBJECT);
  const i32 at = append_object(into, ctx, class_id, handlers, change, deep);
  read_values(ctx, values);
  end_object(into, at);
  return at;
}

void Reader::check_map_key(Cell* map, Cell* pairs, i32 at) {
  // A key of a type maps do not take fails. The new-line flag is cleared and the key normalised
  // before the lookup, so keys that differ only in those count as duplicates; a duplicate fails,
  // and the normalised key replaces the read one.
  Cell key = *cell_at(pairs, at);
  if (!map::valid_key_type_q(type_of(&key))) bad();
  cell::clear_new_line(&key);
  map::normalise_key(&key, nullptr);
  if (map::find_key(map, &key, actions::STRICT_EQUAL) != nullptr) bad();
  *cell_at(pairs, at) = key;
}

}  // namespace zel::zelbin
