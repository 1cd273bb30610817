// Loading UTF-8 and UTF-16LE text into string buffers; see string_loading.h.
#include "runtime/string_loading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/code_units.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/string_widening.h"
#include "runtime/unicode_errors.h"
#include "runtime/utf16.h"
#include "runtime/utf8_decoder.h"

namespace zel::unicode {
namespace {

constexpr i64 kMaxBytes = 0x7FFFFFF0;

i32 checked_size(i64 bytes) {
  if (bytes > kMaxBytes) fire(ErrorCategory::internal, internal_error::no_memory);
  return static_cast<i32>(bytes);
}

// The source bytes at an address that no allocation can move: a copy when they lie in the arena.
class StableBytes {
 public:
  StableBytes(const u8* p, i32 n) : data_(p) {
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(arena::base);
    if (base != 0 && reinterpret_cast<std::uintptr_t>(p) - base < (u64{1} << 32)) {
      copy_.assign(p, p + n);
      data_ = copy_.data();
    }
  }
  StableBytes(const StableBytes&) = delete;
  StableBytes& operator=(const StableBytes&) = delete;
  const u8* data() const { return data_; }

 private:
  std::vector<u8> copy_;
  const u8* data_;
};

// Appends code points to a buffer whose content is being replaced, widening and growing it as
// needed. It keeps the buffer alive and reaches it through its node after every allocation.
class UnitWriter {
 public:
  // A writer whose first `kept` units are the buffer's text already.
  explicit UnitWriter(addr_t node, u32 kept = 0)
      : node_(node), unit_(memory::unit_of(memory::series_of(node))), count_(kept) {
    if (unit_ != 1 && unit_ != 2 && unit_ != 4) bad_unit(unit_);
    finish();
  }
  UnitWriter(const UnitWriter&) = delete;
  UnitWriter& operator=(const UnitWriter&) = delete;

  addr_t node() const { return node_; }

  // Stores cp; `room` is how many more code points may follow it at most.
  void put(u32 cp, i64 room) {
    const u32 need = cp <= 0xFF ? 1 : cp <= 0xFFFF ? 2 : 4;
    if (need > unit_) {
      finish();
      widen_to(memory::buffer_of(node_), need);
      unit_ = need;
    }
    addr_t b = memory::buffer_of(node_);
    if (memory::buffer(b)->offset + (count_ + 1) * unit_ > memory::data_end(b)) {
      finish();
      b = memory::expand_series_copy(b, checked_size((count_ + 1 + room) * i64{unit_}));
    }
    write_unit(arena::at(memory::buffer(b)->offset + count_ * unit_), unit_, cp);
    ++count_;
  }

  // Stores a run of n ASCII bytes; `room` is how many more code points may follow it at most.
  void put_ascii(const u8* run, i32 n, i64 room) {
    addr_t b = memory::buffer_of(node_);
    if (memory::buffer(b)->offset + (count_ + n) * unit_ > memory::data_end(b)) {
      finish();
      b = memory::expand_series_copy(b, checked_size((count_ + n + room) * i64{unit_}));
    }
    u8* dst = arena::at(memory::buffer(b)->offset + count_ * unit_);
    if (unit_ == 1) {
      std::memcpy(dst, run, static_cast<std::size_t>(n));
    } else {
      for (i32 i = 0; i < n; ++i) write_unit(dst + i * unit_, unit_, run[i]);
    }
    count_ += static_cast<u32>(n);
  }

  // Sets the tail after the last unit stored.
  void finish() {
    SeriesBuffer* s = memory::series_of(node_);
    s->tail = s->offset + count_ * unit_;
  }

 private:
  u32 node_;
  const NodeRoot keep_{node_};
  u32 unit_;
  u32 count_;
};

// The end of the run of ASCII bytes from `p` (carriage returns excluded when crlf?), eight bytes
// at a time while no byte of the eight ends the run.
const u8* ascii_run_end(const u8* p, const u8* end, bool crlf) {
  constexpr u64 kHigh = 0x8080808080808080u;
  constexpr u64 kOnes = 0x0101010101010101u;
  while (end - p >= 8) {
    u64 w = 0;
    std::memcpy(&w, p, 8);
    u64 stop = w & kHigh;
    if (crlf) {
      const u64 cr = w ^ (kOnes * '\r');  // a zero byte where a carriage return is
      stop |= (cr - kOnes) & ~cr & kHigh;
    }
    if (stop != 0) break;
    p += 8;
  }
  while (p < end && *p < 0x80 && !(crlf && *p == '\r')) ++p;
  return p;
}

// The buffer a load writes to, with room for `count` units of `unit`: the target's buffer,
// replaced by a larger one when smaller (contents dropped: the load replaces them), or a new one.
addr_t prepare_target(addr_t target, i32 count, u32 unit) {
  if (target == 0) return memory::alloc_series(count, static_cast<i32>(unit), 0);
  const addr_t b = memory::buffer_of(target);
  const i32 bytes = checked_size(i64{count} * unit);
  if (memory::buffer(b)->size < bytes) memory::expand_series(b, bytes);
  return target;
}

// The UTF-16LE text of a load: the given bytes, else the value's work buffer (none: no text).
StableBytes utf16_source(const u8* src, i32& count, const Cell* value) {
  count = std::max(count, 0);
  if (src == nullptr) {
    if (value == nullptr || value->data3 == 0) {
      count = 0;
    } else {
      const SeriesBuffer* work = memory::series_of(value->data3);
      count = std::min(count, work->size / 2);
      src = arena::at(work->offset);
    }
  }
  return StableBytes(src, checked_size(2 * i64{count}));
}

u32 utf16_at(const u8* p, i32 i) { return read_unit(p + 2 * i, 2); }

bool high_surrogate(u32 u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_surrogate(u32 u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Stores `count` UTF-16 units at the given string unit; returns the code points stored.
u32 store_utf16(const u8* src, i32 count, u8* dst, u32 unit, bool crlf) {
  u32 n = 0;
  for (i32 i = 0; i < count; ++i) {
    u32 cp = utf16_at(src, i);
    if (crlf && cp == '\r') continue;
    if (unit == 4 && high_surrogate(cp)) {
      if (i + 1 >= count || !low_surrogate(utf16_at(src, i + 1))) invalid_utf16();
      cp = (((cp & 0x3FF) << 10) | (utf16_at(src, ++i) & 0x3FF)) + 0x10000;
    }
    write_unit(dst + n * unit, unit, cp);
    ++n;
  }
  return n;
}

// Stores the UTF-8 text from p to end (see load_utf8 for leftover and crlf).
void store_utf8(UnitWriter& out, const u8* p, const u8* end, i32* leftover, bool crlf) {
  while (p < end) {
    const u8* run = p;
    p = ascii_run_end(p, end, crlf);
    if (p > run) {
      out.put_ascii(run, static_cast<i32>(p - run), end - p);
      continue;
    }
    i32 used = static_cast<i32>(end - p);
    i32 cp = decode_utf8_checked(p, used);
    if (cp < 0) {
      if (leftover) *leftover = static_cast<i32>(end - p);
      break;
    }
    p += used;
    if (crlf && cp == '\r') {
      if (p < end && *p == '\n') continue;
      cp = '\n';
    }
    out.put(static_cast<u32>(cp), end - p);
  }
  out.finish();
}

const u8* after_bom(const u8* p, const u8* end) {
  return end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? p + 3 : p;
}

// Decodes the UTF-8 from p to end into unit-1 text at w (w <= p: the text never outgrows its
// source) until the end, a cut sequence or a code point above FFh; returns the position reached
// in the source, `w` the one after the text.
const u8* decode_narrow_in_place(const u8* p, const u8* end, u8*& w) {
  while (p < end) {
    const u8* run = p;
    p = ascii_run_end(p, end, false);
    if (p > run) {
      if (w != run) std::memmove(w, run, static_cast<std::size_t>(p - run));
      w += p - run;
      continue;
    }
    i32 used = static_cast<i32>(end - p);
    const i32 cp = decode_utf8_checked(p, used);  // copies what it reports before allocating
    if (cp < 0 || cp > 0xFF) break;
    *w++ = static_cast<u8>(cp);
    p += used;
  }
  return p;
}

}  // namespace

addr_t load_utf8(const u8* src, i32 length, addr_t target, i32* leftover, bool crlf) {
  length = std::max(length, 0);
  const StableBytes source(src, length);
  const u32 unit = target == 0 ? 1 : memory::unit_of(memory::series_of(target));
  UnitWriter out(prepare_target(target, std::max(length, 1), unit));
  if (length == 0) return out.node();
  store_utf8(out, after_bom(source.data(), source.data() + length), source.data() + length,
             leftover, crlf);
  return out.node();
}

addr_t load_utf8_in_place(addr_t node, i32 length) {
  SeriesBuffer* s = memory::series_of(node);
  u8* const start = arena::at(s->offset);
  const u8* const end = start + std::max(length, 0);
  u8* w = start;
  const u8* p = decode_narrow_in_place(after_bom(start, end), end, w);
  s->tail = s->offset + static_cast<u32>(w - start);
  i32 used = static_cast<i32>(end - p);
  if (p == end || decode_utf8_checked(p, used) < 0) return node;
  // A wider code point: the rest is copied out, as widening moves the buffer it lies in.
  const std::vector<u8> rest(p, end);
  UnitWriter out(node, static_cast<u32>(w - start));
  store_utf8(out, rest.data(), rest.data() + rest.size(), nullptr, false);
  return node;
}

addr_t load_utf8_into(const u8* src, i32 length, Cell* value, i32* leftover) {
  return load_utf8(src, length, value->data2, leftover, false);
}

addr_t load_utf8_new(const u8* src, i32 length) {
  return load_utf8(src, length, 0, nullptr, false);
}

addr_t load_utf16(const u8* src, i32 count, Cell* value, bool crlf) {
  const StableBytes source = utf16_source(src, count, value);
  const u32 unit = count == 0 && value == nullptr ? 2 : utf16_unit_size(source.data(), count);
  const addr_t node = prepare_target(value ? value->data2 : 0, std::max(count, 1), unit);
  SeriesBuffer* s = memory::series_of(node);
  s->flags = (s->flags & ~series_flag::unit_mask) | unit | kLoadedFromUtf16Flag;
  const u32 n = store_utf16(source.data(), count, arena::at(s->offset), unit, crlf);
  s->tail = s->offset + n * unit;
  return node;
}

}  // namespace zel::unicode
