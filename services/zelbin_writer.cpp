// The Zelbin writer's shared walk: depth, positions and paths, the symbol table and the
// container around the records.
#include "services/zelbin_writer.h"

#include "datatypes/context.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/symbols.h"
#include "services/zelbin.h"
#include "services/zelbin_format.h"

namespace zel::zelbin {

namespace {

constexpr int kNoCodec = detail::id(ErrorCategory::access, "no-codec");

void put_varint(Bytes& out, u32 v) {
  while (v >= 0x80) {
    out.push_back(static_cast<u8>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<u8>(v));
}

void put_u32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

}  // namespace

Bytes encode(const Cell* value, bool compact) { return Writer(compact).run(value); }

Bytes Writer::run(const Cell* value) {
  this->value(value);
  return container(kVersion);
}

void Writer::boot_record_start() {
  paths_.clear();
  path_store_.clear();
  levels_.clear();
  position_ = roots_;
}

void Writer::boot_set(const Cell* word, const Cell* value) {
  boot_record_start();
  byte(cp::word_and_value);
  this->value(word);  // the word is at roots_, its value at roots_ + 1 while it is read
  this->value(value);
}

void Writer::boot_native(const Cell* word, u32 type, u32 index, const Cell* spec) {
  boot_record_start();
  byte(cp::word_and_value);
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
  const Cell v = *c;
  fire(ErrorCategory::access, kNoCodec, &v);
}

const Writer::Path* Writer::enter(addr_t node) {
  if (auto found = paths_.find(node); found != paths_.end()) return &found->second;
  record(node);
  return nullptr;
}

void Writer::record(addr_t node) {
  levels_.push_back(position_);
  const Path path{static_cast<u32>(path_store_.size()), static_cast<u32>(levels_.size())};
  if (paths_.emplace(node, path).second) {
    path_store_.insert(path_store_.end(), levels_.begin(), levels_.end());
  }
  position_ = 0;
}

void Writer::leave() {
  position_ = levels_.back();
  levels_.pop_back();
}

bool Writer::global_q(const Cell* c) {
  const addr_t ctx = c->data1;
  if (ctx == 0 || ctx == context::global()) return true;
  if (!word::any_word_q(type_of(c))) return false;
  // A word of a context that no object or function owns has no record to carry its context.
  const u32 owner = type_of(context::owner(ctx));
  return owner != TYPE_OBJECT && owner != TYPE_FUNCTION;
}

u32 Writer::symbol(i32 id) {
  for (std::size_t i = 0; i < symbol_ids_.size(); ++i) {
    if (symbol_ids_[i] == id) return static_cast<u32>(i);
  }
  i32 length = 0;
  const char* name = symbol_table::name(id, &length);
  name_offsets_.push_back(static_cast<u32>(names_.size()));
  symbol_ids_.push_back(id);
  names_.insert(names_.end(), name, name + length);
  names_.push_back(0);
  if (!compact_) {
    while (names_.size() % 8 != 0) names_.push_back(0);
  }
  return static_cast<u32>(symbol_ids_.size() - 1);
}

Bytes Writer::container(u8 version) const {
  const bool symbols = !symbol_ids_.empty();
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
    for (u32 offset : name_offsets_) put_u32(out, offset);
    out.insert(out.end(), names_.begin(), names_.end());
  }
  out.insert(out.end(), out_.begin(), out_.end());
  return out;
}

}  // namespace zel::zelbin
