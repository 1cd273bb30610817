// The global symbol table and the name and word lookups on kind-2 hashtables.
#include "runtime/symbols.h"
#include "runtime/symbols_probe.h"

#include <cstring>
#include <string>

#include "runtime/collector.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/murmur.h"
#include "runtime/roots.h"
#include "runtime/series.h"

namespace zel::symbol_table {

addr_t detail::global_table = 0;

namespace {

using detail::global_table;

// The collector's symbol-table root: marks the global table through its node variable.
void mark_root() { low_hashtable::mark(&global_table); }

// The unsigned subtraction wraps bytes below 'A' to large values, so only 'A' to 'Z' fold, e.g.
// 'Q' (81) becomes 'q' (113); bytes 80h and above stay as they are.
u8 fold_ascii(u8 b) { return static_cast<u8>(b - 'A') < 26 ? static_cast<u8>(b + 32) : b; }

}  // namespace

void init() {
  global_table = low_hashtable::init(kInitialSymbols, nullptr, hashtable_kind::words, 0);
  collector::set_root(collector::Root::symbol_table, mark_root);
  collector::set_hashtable_marker(low_hashtable::mark);
}

addr_t probe::table() { return global_table; }

const char* name(i32 id, i32* length) {
  const SeriesBuffer* s = memory::series_of(cell(id)->data3);
  if (length) *length = static_cast<i32>(s->tail - s->offset);
  return arena::as<char>(s->offset);
}

i32 probe::count() {
  return low_hashtable::detail::data_count(low_hashtable::record(global_table));
}

u32 hash_name(const u8* p, i32 length) {
  hash::Murmur3Blocks blocks;
  const i32 whole = length / 4;
  // Each whole block is read little-endian: p[0] is the lowest byte.
  for (i32 i = 0; i < whole; ++i, p += 4) {
    blocks.add(static_cast<u32>(fold_ascii(p[0])) | static_cast<u32>(fold_ascii(p[1])) << 8 |
               static_cast<u32>(fold_ascii(p[2])) << 16 | static_cast<u32>(fold_ascii(p[3])) << 24);
  }
  u32 tail = 0;
  // The last 1 to 3 bytes are packed with p[0] lowest as well: for a tail of three bytes, tail
  // ends as p[2]<<16 | p[1]<<8 | p[0].
  for (i32 i = length & 3; i > 0; --i) tail = tail << 8 | fold_ascii(p[i - 1]);
  if (length & 3) blocks.add_tail(tail);
  return blocks.finish(static_cast<u32>(length));
}

i32 make(const char* text, i32 length) {
  return low_hashtable::get_symbol(global_table, reinterpret_cast<const u8*>(text), length, false);
}

i32 make_case(const char* text, i32 length) {
  return low_hashtable::get_symbol(global_table, reinterpret_cast<const u8*>(text), length, true);
}

}  // namespace zel::symbol_table

namespace zel::low_hashtable {

using namespace detail;

namespace {

bool same_name(const Cell* symbol, const u8* text, i32 length, bool any_case) {
  const SeriesBuffer* s = memory::series_of(symbol->data3);
  if (static_cast<i32>(s->tail - s->offset) != length) return false;
  const u8* stored = arena::at(s->offset);
  if (!any_case) return std::memcmp(stored, text, static_cast<size_t>(length)) == 0;
  for (i32 i = 0; i < length; ++i) {
    // Bytes that still differ after setting bit 20h are different letters or different bytes.
    if (stored[i] != text[i] && (stored[i] | 0x20) != (text[i] | 0x20)) return false;
    // Bytes that differ only in bit 20h match only when both are ASCII letters: '@' (40h) and '`'
    // (60h) differ only in that bit, but 60h minus 'a' wraps and rejects them.
    if (stored[i] != text[i] && static_cast<u8>((stored[i] | 0x20) - 'a') >= 26) return false;
  }
  return true;
}

// The growth of word and symbol tables: sixteen- or thirty-two-fold, not doubling.
void grow_sixteenfold(addr_t table) {
  const HashtableRecord* r = rec(table);
  if (r->occupied < r->upper_bound) return;
  // Grows only once the occupied count reaches the upper bound; the size passed is sixteen times
  // the bucket count minus one when buckets exceed twice the size, else sixteen times the count
  // plus one (4096 buckets, size 1000: 16 * 4095).
  resize(table, 16 * (r->buckets > 2 * r->size ? r->buckets - 1 : r->buckets + 1));
}

// Walks the probe sequence of `hash` and answers the entry of the first occupied bucket that
// `match` accepts, or -1 with `*end` set to the empty bucket that ended the sequence.
template <class Match>
i32 find_entry(const HashtableRecord* r, u32 hash, i32* end, Match match) {
  // The mask assumes a power-of-two bucket count. The probe steps grow by one each time (offsets
  // 0, 1, 3, 6, ...); non-empty buckets that are not occupied are passed over without ending the
  // walk.
  const i32 mask = r->buckets - 1;
  i32 i = static_cast<i32>(hash) & mask;
  for (i32 step = 1; flag(r, i) != kEmpty; ++step) {
    if (flag(r, i) == kOccupied && match(keys(r)[i])) return keys(r)[i];
    i = (i + step) & mask;
  }
  *end = i;
  return -1;
}

void occupy(addr_t table, i32 bucket, i32 entry) {
  HashtableRecord* r = rec(table);
  keys(r)[bucket] = entry;
  set_flag(r, bucket, kOccupied);
  r->size++;
  r->occupied++;
}

}  // namespace

i32 get_symbol(addr_t table, const u8* text, i32 length, bool any_case) {
  // Keeps the table reachable across the allocations below.
  TableRoot keep(table);
  // Growth comes before probing so that `end` refers to the table's final bucket layout.
  grow_sixteenfold(table);
  const HashtableRecord* r = rec(table);
  const u32 h = symbol_table::hash_name(text, length);
  const Cell* symbols = data_cells(r);
  i32 end = -1;
  const i32 exact = find_entry(r, h, &end, [&](i32 e) {
    return same_name(symbols + e, text, length, any_case);
  });
  // Ids are 1-based: entry e is id e + 1.
  if (exact >= 0) return exact + 1;
  i32 alias = -1;
  // Only `make` looks for a case variant. With any_case the exact search already ignored case, so
  // no alias is made and -1 is stored as the alias.
  if (!any_case) {
    i32 unused = -1;
    const i32 variant = find_entry(r, h, &unused, [&](i32 e) {
      return same_name(symbols + e, text, length, true);
    });
    if (variant >= 0) {
      const i32 found = static_cast<i32>(symbols[variant].data1);
      // A variant that is itself an alias passes on its own canonical id, so an alias always names
      // a canonical symbol.
      alias = found > 0 ? found : variant + 1;
    }
  }
  // The name may lie in a series buffer that the allocations below can move.
  const std::string copy(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  // One byte more for the NUL; the tail stops before it, so `name` reports the length without it.
  addr_t bytes = memory::alloc_bytes(length + 1);
  // Keeps the name bytes reachable while the symbol cell is allocated.
  const NodeRoot keep_bytes(bytes);
  SeriesBuffer* s = memory::series_of(bytes);
  std::memcpy(arena::at(s->offset), copy.data(), static_cast<size_t>(length));
  *arena::at(s->offset + static_cast<u32>(length)) = 0;
  s->tail = s->offset + static_cast<u32>(length);
  // The record is read again after the allocations, which may have moved it.
  Cell* c = series::alloc_tail_cell(memory::buffer_of(rec(table)->data));
  *c = Cell{TYPE_SYMBOL, static_cast<u32>(alias), 0, bytes};
  const i32 entry = cell_index(rec(table), c);
  occupy(table, end, entry);
  return entry + 1;
}

namespace {

// The entry of the word for `symbol` in a word table, or -1 with `*end` set to the bucket where
// it would go. Allocates nothing. The symbol cells are found once for every alias lookup.
i32 find_ctx_word(const HashtableRecord* r, i32 symbol, bool case_insensitive, i32* end) {
  // The base of the symbol cells: id s is symbols[s - 1].
  const Cell* symbols = symbol_table::cell(1);
  const auto canonical_of = [symbols](i32 s) {
    const i32 alias = static_cast<i32>(symbols[s - 1].data1);
    return alias > 0 ? alias : s;
  };
  const i32 canonical = canonical_of(symbol);
  const Cell* words = data_cells(r);
  // Hashing by canonical id puts every case variant of a word on one probe sequence.
  return find_entry(r, hash::mix_int(static_cast<u32>(canonical)), end, [&](i32 e) {
    const i32 s = static_cast<i32>(words[e].data2);
    // An exact symbol always matches; with case_insensitive, so does any symbol with the same
    // canonical id.
    return s == symbol || (case_insensitive && canonical_of(s) == canonical);
  });
}

}  // namespace

i32 get_ctx_word(addr_t table, i32 symbol, bool case_insensitive, addr_t context, i32* out) {
  i32 end = -1;
  // A lookup allocates nothing, so the table needs no guard.
  if (!context) return find_ctx_word(rec(table), symbol, case_insensitive, &end);
  TableRoot keep(table);
  grow_sixteenfold(table);
  const i32 found = find_ctx_word(rec(table), symbol, case_insensitive, &end);
  if (found >= 0) {
    if (out) *out = found;
    return found;
  }
  // Keeps the context reachable while the word cell is allocated.
  const NodeRoot keep_context(context);
  Cell* c = series::alloc_tail_cell(memory::buffer_of(rec(table)->data));
  const i32 n = cell_index(rec(table), c);
  *c = Cell{TYPE_WORD, context, static_cast<u32>(symbol), static_cast<u32>(n)};
  occupy(table, end, n);
  if (out) *out = n;
  // -1 is answered even after inserting, so the caller tells a new word from a found one; `*out`
  // has the new index.
  return -1;
}

}  // namespace zel::low_hashtable
