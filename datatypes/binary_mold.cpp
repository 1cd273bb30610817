// binary! literal output ("#{" hex digits "}", 32 bytes a line), `to binary!`, comparison and
// the registration of the type.
#include <cstring>

#include "datatypes/base_codecs.h"
#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/image.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::binary {

namespace {

// Byte count of one molded line; serialize starts a new line after every 32 bytes unless the
// output is flat.
constexpr i32 kBytesPerLine = 32;

// Resolves the series node held in payload 2 to its buffer; `to` uses it to reach a bitset spec's
// stored bytes.
SeriesBuffer* buf(const Cell* value) { return memory::series_of(value->data2); }

// The newline is charged against the budget here (the minus one), and the indentation cost comes
// back from mold::indent; the budget is a reference so the caller's running count stays right.
void line_break(Cell* out, i32 level, i32& budget) {
  string::append_char_to(out, '\n');
  budget = zel::mold::indent(out, level, budget - 1);
}

// Shared by form and mold; the budget is the count of characters still allowed, and the remainder
// is returned. Each byte costs two hex digits. With `only` the braces are left out. Line mode
// turns on at 31 bytes or more, not 32. For 40 bytes it breaks after "#{", after byte 32, and once
// more after byte 40 before the closing brace. For 64 bytes the break after byte 64 already ends
// the last line, so the final break is skipped.
i32 serialize(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  const bool part = stack::present_q(args.part);
  const i32 n = length_from_head(value);
  const bool lines = n >= 31 && !args.flat;
  if (!args.only) {
    string::concatenate_literal(out, "#{");
    budget -= 2;
  }
  if (lines) line_break(out, indent + 1, budget);
  for (i32 i = 0; i < n; ++i) {
    // The byte is read afresh each time: appending to `out` may move buffers.
    string::concatenate_literal(out, string::byte_to_hex(*arena::at(head_address(value) + i)));
    budget -= 2;
    if (!args.flat && (i + 1) % kBytesPerLine == 0) line_break(out, indent + 1, budget);
    // With /part the output stops as soon as the budget runs out, even mid-line, and the closing
    // brace is never written.
    if (part && budget < 1) return budget;
  }
  if (lines && n % kBytesPerLine != 0) line_break(out, indent, budget);
  if (!args.only) {
    string::append_char_to(out, '}');
    budget -= 1;
  }
  return budget;
}

// Copies the binary made by load into `cell` before popping one stack slot, so the result survives
// the pop.
Cell* bytes_into(Cell* cell, const u8* bytes, i32 count) {
  *cell = *load(bytes, count);
  stack::pop(1);
  return cell;
}

// Writes the low `count` bytes of `bits`, most significant first. Example: count 4 and bits
// 0x01020304 give bytes 01 02 03 04; for i = 0 the shift is 24.
Cell* big_endian(Cell* cell, u64 bits, i32 count) {
  u8 bytes[8];
  for (i32 i = 0; i < count; ++i) bytes[i] = static_cast<u8>(bits >> (8 * (count - 1 - i)));
  return bytes_into(cell, bytes, count);
}

// The issue's symbol text is handed to decode_16; an empty result fires invalid_data with a copy
// of the issue as the argument.
Cell* from_issue(Cell* cell, Cell* issue) {
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(issue->data2), &length);
  const auto decoded =
      decode_16(ByteView(reinterpret_cast<const u8*>(name), static_cast<size_t>(length)), 1);
  if (!decoded) {
    const Cell v = *issue;
    fire(ErrorCategory::script, script_error::invalid_data, &v);
  }
  return bytes_into(cell, decoded->data(), static_cast<i32>(decoded->size()));
}

}  // namespace

// Form is mold with only `part` set: the other MoldArgs keep their defaults, and the indent is 0.
i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  return serialize(value, out, MoldArgs{.part = part}, budget, 0);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  return serialize(value, out, args, budget, indent);
}

// A second value that is not a binary gives -2 instead of an ordering; otherwise the bytes are
// compared through compare_bytes.
i32 compare(Cell* value1, Cell* value2, i32 op) {
  if (type_of(value2) != TYPE_BINARY) return -2;
  return compare_bytes(value1, value2, op, false);
}

Cell* to(Cell* cell, Cell* spec, i32) {
  const u32 t = type_of(spec);
  switch (t) {
    case TYPE_INTEGER:
      // Only the 32 bits in payload 2 are used, so an integer always gives 4 bytes: 258 becomes
      // #{00000102}.
      return big_endian(cell, spec->data2, 4);
    case TYPE_FLOAT:
    case TYPE_PERCENT:
      // The 64-bit pattern is joined from payload 3 (high word) and payload 2 (low word), then
      // written as 8 bytes.
      return big_endian(cell, (static_cast<u64>(spec->data3) << 32) | spec->data2, 8);
    case TYPE_ISSUE:
      return from_issue(cell, spec);
    case TYPE_BITSET: {
      // The bitset's stored bytes, from offset up to the tail, are copied out of the arena into a
      // vector before load allocates.
      const std::vector<u8> bytes(arena::at(buf(spec)->offset), arena::at(buf(spec)->tail));
      return bytes_into(cell, bytes.data(), static_cast<i32>(bytes.size()));
    }
    case TYPE_IMAGE: {
      *cell = *image::extract_data(spec, image::argb_mode);
      stack::pop(1);
      return cell;
    }
    case TYPE_BLOCK:
    case TYPE_PAREN:
    case TYPE_HASH: {
      // A new binary with room for 16 bytes is made in a fresh stack slot, and the block's values
      // are appended to it; the slot is popped once the result is copied out.
      Cell* made = make_at(stack::alloc_slot(), 16);
      append(made, spec, InsertArgs{.append = true});
      *cell = *made;
      stack::pop(1);
      return cell;
    }
    default: {
      // Every other type goes through value_bytes with the write conversion.
      const std::vector<u8> bytes = value_bytes(spec, 0, false, Conversion::write);
      return bytes_into(cell, bytes.data(), static_cast<i32>(bytes.size()));
    }
  }
}

void init() {
  // insert shares append's entry; the slots not listed come from kUnitSeriesSlots.
  datatype::register_(TYPE_BINARY, TYPE_STRING, "binary!",
                      datatype::entries({{Slot::to, &to},
                                         {Slot::form, &form},
                                         {Slot::mold, &mold},
                                         {Slot::compare, &compare},
                                         {Slot::and_tilde, &and_tilde},
                                         {Slot::complement, &complement},
                                         {Slot::or_tilde, &or_tilde},
                                         {Slot::xor_tilde, &xor_tilde},
                                         {Slot::append, &append},
                                         {Slot::insert, &append},
                                         {Slot::change, &change},
                                         {Slot::trim, &trim}},
                                        datatype::kUnitSeriesSlots));
}

}  // namespace zel::binary
