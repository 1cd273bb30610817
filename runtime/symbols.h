// The symbol table: every word of the language names a symbol, an entry of one global table
// identified by its 1-based position (the symbol id). Names are looked up by their UTF-8 bytes.
// A name that differs from an existing one only by the case of ASCII letters becomes a new
// symbol recording the first one as its alias, so case variants resolve to one canonical id and
// still keep their own spelling.
//
// The table is a block of symbol! cells (id n is cell n - 1) indexed by a kind-2 hashtable; the
// hash of a name folds A-Z to a-z so all case variants share one probe sequence. Context word
// tables are kind-2 hashtables too, over a block of word! cells, hashed by canonical symbol id.
//
// Invariants: symbols are never removed, so ids are stable for the life of the process; an
// alias names a symbol made earlier whose own alias is -1.
#pragma once
#include "runtime/cell.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zel::symbol_table {

namespace detail {
// The global table's node (0 before init).
extern addr_t global_table;
}  // namespace detail

inline constexpr i32 kInitialSymbols = 4000;

// Makes the global table (room for 4000 symbols), installs it as the collector's symbol-table
// root and installs the marking of hashtables (`low_hashtable::mark`) for the hash!, map! and
// context! cells the collector meets. Needs the memory manager.
void init();

// The symbol's cell; valid until the next allocation. Inline, with the two below: word keys
// are compared and hashed by canonical id on every lookup.
inline Cell* cell(i32 id) {
  const auto* r = arena::as<HashtableRecord>(memory::series_of(detail::global_table)->offset);
  return arena::as<Cell>(memory::series_of(r->data)->offset) + (id - 1);
}
// The raw alias field (-1 for a canonical symbol).
inline i32 alias_of(i32 id) { return static_cast<i32>(cell(id)->data1); }
// The canonical id: the alias when set, else the id itself.
inline i32 resolve(i32 id) {
  const i32 alias = alias_of(id);
  return alias > 0 ? alias : id;
}
// The UTF-8 name (NUL-terminated) and its byte length; valid until the next allocation.
const char* name(i32 id, i32* length);

// The hash of a name: MurmurHash3 of its bytes with A-Z folded to a-z.
u32 hash_name(const u8* name, i32 length);

// Interns a name: `make` with aliasing, `make_case` ignoring ASCII case without making aliases.
i32 make(const char* name, i32 length);
i32 make_case(const char* name, i32 length);

}  // namespace zel::symbol_table

namespace zel::low_hashtable {

// Lookup or insert of a name in a symbol table; answers the 1-based id.
i32 get_symbol(addr_t table, const u8* name, i32 length, bool any_case);

// Word lookup in a context's word table: the word's index, or -1. With `context` (not 0), a
// missing word is appended to the table's word block (bound to `context`, at the next index,
// which goes to `*out`) and -1 is answered; an existing word sets `*out` to its index.
i32 get_ctx_word(addr_t table, i32 symbol, bool case_insensitive, addr_t context, i32* out);

}  // namespace zel::low_hashtable
