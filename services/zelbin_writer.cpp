// The Zelbin writer's shared walk: depth, positions and paths, the symbol table and the
// container around the records.
#include "services/zelbin_writer.h"

#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/function.h"
#include "datatypes/image.h"
#include "datatypes/image_backend.h"
#include "datatypes/native.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/symbols.h"
#include "services/zelbin.h"
#include "services/zelbin_format.h"

namespace zel::zelbin {

namespace {

// This is the same varint as Writer::varint, but written into the container buffer instead of the
// records.
void put_varint(Bytes& out, u32 v) {
  while (v >= 0x80) {
    out.push_back(static_cast<u8>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<u8>(v));
}

void put_u32(Bytes& out, u32 v) {
  // Always little-endian, lowest byte first, whatever the host.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

}  // namespace

Bytes encode(const Cell* value, bool compact) { return Writer(compact).run(value); }

Bytes Writer::run(const Cell* value) {
  // The records are written first, so the symbol table is complete before the container assembles
  // it in front of them.
  this->value(value);
  return container(kVersion);
}

void Writer::boot_record_start() {
  // Clearing the paths keeps references from crossing boot records, and starting at roots_
  // continues the positions after the roots a reader has already appended.
  paths_.clear();
  path_store_.clear();
  levels_.clear();
  position_ = roots_;
}

void Writer::boot_set(const Cell* word, const Cell* value) {
  boot_record_start();
  byte(cp::word_and_value);
  // roots_ is not increased, so this record leaves no root behind.
  this->value(word);  // the word is at roots_, its value at roots_ + 1 while it is read
  this->value(value);
}

void Writer::boot_native(const Cell* word, u32 type, u32 index, const Cell* spec) {
  boot_record_start();
  byte(cp::word_and_value);
  // The word comes first, then the native's type byte and index, then the spec, which becomes a
  // lasting root.
  value(word);
  byte(static_cast<u8>(type));
  varint(index);
  value(spec);
  ++roots_;  // the spec stays as a root
}

void Writer::boot_root(const Cell* value) {
  boot_record_start();
  this->value(value);
  ++roots_;
}

void Writer::value(const Cell* c) {
  // The depth is checked before anything is written. Incrementing position_ afterwards gives
  // siblings consecutive positions.
  if (++depth_ > kMaxDepth) fire(ErrorCategory::internal, internal_error::too_deep);
  if (compact_) {
    cp_value(c);
  } else {
    fx_value(c);
  }
  --depth_;
  ++position_;
}

void Writer::refuse(const Cell* c) {
  // The cell is copied before fire, which does not return.
  const Cell v = *c;
  fire(ErrorCategory::access, access_error::no_codec, &v);
}

const Writer::Path* Writer::enter(addr_t node) {
  if (auto found = paths_.find(node); found != paths_.end()) return &found->second;
  record(node);
  return nullptr;
}

void Writer::record(addr_t node) {
  levels_.push_back(position_);
  const Path path{static_cast<u32>(path_store_.size()), static_cast<u32>(levels_.size())};
  // If the node is already mapped, emplace keeps the old path and the store is left unchanged. A
  // block at position 2 inside a root at position 0 gets the path [0, 2].
  if (paths_.emplace(node, path).second) {
    path_store_.insert(path_store_.end(), levels_.begin(), levels_.end());
  }
  // The node's contents count their positions from 0.
  position_ = 0;
}

void Writer::leave() {
  // The node's own position comes back, and value() then advances past it.
  position_ = levels_.back();
  levels_.pop_back();
}

bool Writer::global_q(const Cell* c) {
  const addr_t ctx = c->data1;
  // A missing or global context always counts as global. After that, a non-word is never global,
  // and a word is global when no object or function owns its context.
  if (ctx == 0 || ctx == context::global()) return true;
  if (!word::any_word_q(type_of(c))) return false;
  // A word of a context that no object or function owns has no record to carry its context.
  const u32 owner = type_of(context::owner(ctx));
  return owner != TYPE_OBJECT && owner != TYPE_FUNCTION;
}

void Writer::number(u32 v) {
  if (compact_) {
    varint(v);
  } else {
    u32le(v);
  }
}

void Writer::map_pairs(const SeriesBuffer* s) {
  const Cell* pairs = arena::as<Cell>(s->offset);
  // The cell count is rounded down to even. A removed pair has a zero value header, and the count
  // is in cells, so 3 pairs with one removed write 4.
  const u32 cells = ((s->tail - s->offset) / sizeof(Cell)) & ~1u;
  u32 live = 0;
  for (u32 i = 0; i < cells; i += 2) live += pairs[i + 1].header != 0;  // a removed pair: 0
  number(2 * live);
  for (u32 i = 0; i < cells; i += 2) {
    if (pairs[i + 1].header == 0) continue;
    value(&pairs[i]);
    value(&pairs[i + 1]);
  }
}

void Writer::all_cells(const SeriesBuffer* s) {
  // Every cell from offset to tail is written, whatever index the value itself holds.
  const u32 n = (s->tail - s->offset) / sizeof(Cell);
  number(n);
  const Cell* cells = arena::as<Cell>(s->offset);
  for (u32 i = 0; i < n; ++i) value(cells + i);
}

bool Writer::values_q(addr_t ctx) {
  // An on-stack context never writes values; any other writes them only when at least one value is
  // set.
  if (context::cell(ctx)->header & context::kOnStack) return false;
  for (i32 i = 0, n = context::word_count(ctx); i < n; ++i) {
    if (type_of(context::value_at(ctx, i)) != TYPE_UNSET) return true;
  }
  return false;
}

void Writer::context_values(addr_t ctx) {
  if (!values_q(ctx)) return;
  for (i32 i = 0, n = context::word_count(ctx); i < n; ++i) value(context::value_at(ctx, i));
}

void Writer::function_body(const Cell* fn) {
  const Cell body = *function::more(fn, function::BODY);
  // A body that is not a block! has no codec.
  if (type_of(&body) != TYPE_BLOCK) refuse(fn);
  const SeriesBuffer* spec = memory::series_of(fn->data2);
  number((spec->tail - spec->offset) / sizeof(Cell));
  const SeriesBuffer* b = memory::series_of(body.data2);
  const u32 body_cells = (b->tail - b->offset) / sizeof(Cell);
  // The body size counts the cells from body.data1 to the end and is clamped at 0: a body of 10
  // cells with data1 3 gives 7.
  number(body.data1 < body_cells ? body_cells - body.data1 : 0);
  if (compact_) {
    cp_context(fn->data1);
  } else {
    fx_context(fn->data1);
  }
  // The context record has moved the position, so it is reset to put the spec at 0 and the body at
  // 1 inside the function's node.
  position_ = 0;
  const Cell spec_block{TYPE_BLOCK, 0, fn->data2, 0};
  value(&spec_block);
  value(&body);
}

void Writer::native_body(const Cell* c) {
  number(c->data1);
  const Cell spec{TYPE_BLOCK, 0, c->data2, 0};
  value(&spec);
  // The header and the spec together take the one position the native holds.
  --position_;  // the spec takes no position of its own
}

void Writer::op_body(const Cell* c) {
  Cell inner = *c;
  inner.header = native::wrapped_type(c);
  value(&inner);
  --position_;  // nor does the wrapped value
}

void Writer::error_body(const Cell* c) {
  // The error is recorded without enter, so a second meeting is never turned into a reference.
  record(c->data1);  // words bound to the error's context can refer to it
  number(error::field(c, error::CODE)->data2);
  for (i32 f = error::ARG1; f <= error::STACK; ++f) {
    value(error::field(c, static_cast<error::Field>(f)));
  }
  leave();
}

// Read in place rather than through a binary! copy, so the walk still allocates nothing.
void Writer::image_pixels(const Cell* c) {
  const std::size_t count = static_cast<std::size_t>(image::pixel_count(c));
  if (count == 0) return;  // no record to read
  // 4 bytes a pixel, so the total count is the only size needed.
  bytes(image::lock_pixels(c)->data.data(), 4 * count);
}

u32 Writer::symbol(i32 id) {
  // A linear search: the index is the order of first use, so repeated names share one entry.
  for (std::size_t i = 0; i < symbol_ids_.size(); ++i) {
    if (symbol_ids_[i] == id) return static_cast<u32>(i);
  }
  i32 length = 0;
  const char* name = symbol_table::name(id, &length);
  name_offsets_.push_back(static_cast<u32>(names_.size()));
  symbol_ids_.push_back(id);
  names_.insert(names_.end(), name, name + length);
  // Each name is NUL-terminated; in the fixed encoding it is padded to a multiple of 8, so "abc"
  // takes 8 bytes.
  names_.push_back(0);
  if (!compact_) {
    while (names_.size() % 8 != 0) names_.push_back(0);
  }
  return static_cast<u32>(symbol_ids_.size() - 1);
}

Bytes Writer::container(u8 version) const {
  const bool symbols = !symbol_ids_.empty();
  // The container holds 6 magic bytes, then the version and flags, then the record count and
  // records size, then the symbol table if there are symbols.
  Bytes out(kMagic, kMagic + 6);
  out.push_back(version);
  const u8 flags = static_cast<u8>((compact_ ? flag::compact : 0) | (symbols ? flag::symbols : 0));
  out.push_back(flags);
  const auto number = [&](u32 v) {
    if (compact_) {
      put_varint(out, v);
    } else {
      put_u32(out, v);
    }
  };
  number(1);
  number(static_cast<u32>(out_.size()));
  if (symbols) {
    number(static_cast<u32>(symbol_ids_.size()));
    number(static_cast<u32>(names_.size()));
    // Name offsets are always 4-byte little-endian, even in the compact encoding.
    for (u32 offset : name_offsets_) put_u32(out, offset);
    out.insert(out.end(), names_.begin(), names_.end());
  }
  out.insert(out.end(), out_.begin(), out_.end());
  return out;
}

}  // namespace zel::zelbin
