// Sources given as values (lexer_entry.h): the UTF-8 scratch space, the string and binary
// entry, the string loader and the conversion of syntax errors into language errors.
#include "services/lexer_entry.h"

#include <cstring>
#include <memory>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/utf8_encoder.h"

namespace zel::lexer {

namespace {

// The scratch space: one buffer shared as a stack by nested runs; a conversion that does not
// fit above the runs already using it gets a buffer of its own.
class Scratch {
 public:
  explicit Scratch(u32 size) {
    if (g_used + size <= kSize) {
      bytes_ = g_buffer.get() + g_used;
      g_used += size;
      taken_ = size;
    } else {
      own_.reset(new u8[size == 0 ? 1 : size]);
      bytes_ = own_.get();
    }
  }
  ~Scratch() { g_used -= taken_; }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  u8* bytes() const { return bytes_; }

 private:
  static constexpr u32 kSize = 100000;
  static inline std::unique_ptr<u8[]> g_buffer{new u8[kSize]};
  static inline u32 g_used = 0;
  u8* bytes_ = nullptr;
  u32 taken_ = 0;
  std::unique_ptr<u8[]> own_;
};

// Bytes reserved per character of a unit when converting to UTF-8.
u32 bytes_per_char(u32 unit) { return unit == 1 ? 2 : unit == 2 ? 3 : 4; }

u32 write_utf8(const u8* units, u32 count, u32 unit, u8* out) {
  u8* p = out;
  for (u32 i = 0; i < count; ++i) {
    u32 cp;
    if (unit == 1) {
      cp = units[i];
    } else if (unit == 2) {
      u16 v;
      std::memcpy(&v, units + i * 2, 2);
      cp = v;
    } else {
      std::memcpy(&cp, units + i * 4, 4);
    }
    p += unicode::cp_to_utf8(static_cast<i32>(cp), p);
  }
  return static_cast<u32>(p - out);
}

// A trace callback for a string source: the run speaks in byte offsets of the UTF-8 copy, the
// caller's callback in characters from the source's head. Positions mostly move forward, so
// the last conversion is kept and counting resumes from it.
struct CharTrace {
  Trace user;
  const u8* text;
  u32 size;
  u32 byte = 0;  // last converted position: byte offset and its character index
  u32 index = 0;

  u32 to_index(u32 offset) {
    if (offset < byte) byte = index = 0;
    for (; byte < offset && byte < size; ++byte) index += (text[byte] & 0xC0) != 0x80;
    return index;
  }
  u32 to_offset(u32 target) {
    if (target < index) byte = index = 0;
    while (index < target && byte < size) {
      ++byte;
      while (byte < size && (text[byte] & 0xC0) == 0x80) ++byte;
      ++index;
    }
    return byte;
  }

  static bool callback(void* data, EventArgs& args) {
    auto* t = static_cast<CharTrace*>(data);
    EventArgs chars = args;
    chars.token_start = t->to_index(args.token_start);
    chars.token_end = t->to_index(args.token_end);
    chars.input = t->to_index(args.input);
    const bool answer = t->user.callback(t->user.data, chars);
    if (chars.input != t->to_index(args.input)) args.input = t->to_offset(chars.input);
    return answer;
  }
};

Cell text_value(const std::string& text) {
  Cell value{};
  string::load(reinterpret_cast<const u8*>(text.data()), static_cast<i32>(text.size()), &value,
               0);
  return value;
}

}  // namespace

i32 scan_series(Cell* result, Cell* source, i32 length, const ScanOptions& options,
                u32* consumed) {
  const bool is_string = type_of(source) != TYPE_BINARY;
  const SeriesBuffer* buffer = memory::series_of(source->data2);
  const u32 unit = is_string ? memory::unit_of(buffer) : 1;
  const u32 head_index = source->data1;
  const u32 available = (buffer->tail - buffer->offset) / unit > head_index
                            ? (buffer->tail - buffer->offset) / unit - head_index
                            : 0;
  const u32 count =
      length < 0 || static_cast<u32>(length) > available ? available : static_cast<u32>(length);
  Scratch scratch(is_string ? count * bytes_per_char(unit) : count);
  const u8* units = arena::at(buffer->offset + head_index * unit);
  u32 size = count;
  if (is_string) {
    size = write_utf8(units, count, unit, scratch.bytes());
  } else if (count) {
    std::memcpy(scratch.bytes(), units, count);
  }
  ScanOptions run = options;
  run.string_source = is_string;
  CharTrace chars{options.trace, scratch.bytes(), size};
  if (is_string && options.trace.callback) {
    run.trace = Trace{CharTrace::callback, &chars, options.trace.mask};
  }
  try {
    return scan(result, scratch.bytes(), size, run, consumed);
  } catch (const SyntaxError& error) {
    raise(error);
  }
}

void raise(const SyntaxError& error) {
  Cell line = text_value(error.line_text);
  const CellRoot keep_line(line);
  Cell near = text_value(error.near);
  const CellRoot keep_near(near);
  switch (error.id) {
    case syntax_error::invalid: {
      const Cell type = datatype::value(error.datatype);
      fire(ErrorCategory::syntax, error.id, &line, &type, &near);
    }
    case syntax_error::missing: {
      const Cell expected{TYPE_CHAR, 0, static_cast<u8>(error.expected), 0};
      fire(ErrorCategory::syntax, error.id, &line, &expected, &near);
    }
    default:
      fire(ErrorCategory::syntax, error.id, &line, &near);
  }
}

Cell* load_string(Cell* string, Cell* target) {
  ScanOptions options;
  options.one = options.wrap = true;
  const i32 length = string::length_from_head(string);  // the target may be the string's own slot
  u32 consumed = 0;
  scan_series(target, string, -1, options, &consumed);
  if (static_cast<i32>(consumed) != length) return &constants::none_value;
  if (block::length_from_head(target) <= 0) {
    *target = Cell{TYPE_UNSET, 0, 0, 0};
    return target;
  }
  return block::head_cell(target);
}

Cell load_scalar(Cell* string) {
  Cell target{TYPE_NONE, 0, 0, 0};
  const CellRoot target_root(target);
  const Cell* value = load_string(string, &target);
  return type_of(value) == TYPE_UNSET ? constants::none_value : *value;
}

Cell* load_string_arg(Cell* string) { return load_string(string, stack::arguments()); }

}  // namespace zel::lexer
