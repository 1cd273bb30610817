// Contexts: making them, adding and finding words, binding blocks, reading and writing slots.
#include "datatypes/context.h"
#include "datatypes/context_probe.h"

#include "datatypes/block.h"
#include "datatypes/object.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/series.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::context {

namespace {

// Node of the global context, 0 until init_global. The collector reaches it through mark_global,
// which passes its address.
addr_t global_node = 0;

void mark_global() { collector::mark_context(&global_node); }

// Payload 1 of the context cell is the word table; its record's data block holds the word! cells.
addr_t word_block(addr_t node) { return low_hashtable::record(cell(node)->data1)->data; }

Cell* words_of(addr_t node) { return arena::as<Cell>(memory::series_of(word_block(node))->offset); }

// Cells between offset and tail, so a block with a moved head still counts every cell.
i32 count_cells(addr_t series_node) {
  const SeriesBuffer* s = memory::series_of(series_node);
  return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
}

// Relies on the word types being numbered consecutively from word! to refinement!.
bool bindable_word(u32 t) { return t >= TYPE_WORD && t <= TYPE_REFINEMENT; }

bool self_symbol(u32 symbol) {
  return symbol != 0 && static_cast<i32>(symbol) == words::symbol(words::Symbol::self);
}

// Grows the heap values block by one unset cell so that it keeps one cell per word. The node is
// rooted because the allocation may move it.
void append_unset_value(addr_t node) {
  NodeRoot keep(node);
  Cell* v = series::alloc_tail_cell(memory::buffer_of(cell(node)->data2));
  *v = Cell{TYPE_UNSET, 0, 0, 0};
}

// Payload 2 is the 1-based slot of value 0. Slot number 5 with index 2 gives bottom + 6.
Cell* stack_value(const Cell* context, i32 index) {
  return stack::record.bottom + (context->data2 - 1) + index;
}

[[noreturn]] void fail(int id, const Cell* word) {
  const Cell w = *word;
  fire(ErrorCategory::script, id, &w);
}

// The canonical symbols of a context's words as bits of a small set: a clear bit proves that
// no word of the context matches, so binding skips the table lookup for most words of a block,
// which name words of other contexts. Larger contexts get no set (every symbol may match): the
// bits would mostly be set. Valid while nothing is allocated, as binding allocates nothing.
class WordFilter {
 public:
  // Symbol cells are indexed by symbol - 1. A positive payload 1 there is the symbol's alias
  // target, so spellings that share a canonical symbol land on the same bit.
  explicit WordFilter(addr_t node) : symbols_(symbol_table::cell(1)) {
    const i32 n = word_count(node);
    all_ = n > kMaxWords;
    if (all_) return;
    const Cell* words = words_of(node);
    for (i32 i = 0; i < n; ++i) {
      // The bit is the low 9 bits of the canonical symbol. Canonical 700 gives bit 188, which is
      // bit 60 of bits_[2].
      const u32 b = canonical(static_cast<i32>(words[i].data2)) & (kBits - 1);
      bits_[b / 64] |= u64{1} << (b % 64);
    }
  }
  // False is certain, true only possible: distinct symbols can share a bit, and bind_word then
  // settles it with the real lookup.
  bool may_hold(u32 symbol) const {
    if (all_) return true;
    const u32 b = canonical(static_cast<i32>(symbol)) & (kBits - 1);
    return (bits_[b / 64] >> (b % 64)) & 1;
  }

 private:
  static constexpr i32 kMaxWords = 128;
  static constexpr u32 kBits = 512;
  u32 canonical(i32 symbol) const {
    const i32 alias = static_cast<i32>(symbols_[symbol - 1].data1);
    return static_cast<u32>(alias > 0 ? alias : symbol);
  }
  const Cell* symbols_;
  bool all_ = false;
  u64 bits_[kBits / 64] = {};
};

// The cycle stack stops the walk at a block already being bound, so a block that contains itself
// ends. Nested blocks are walked with the same filter.
void bind_filtered(Cell* block, addr_t node, bool self, const WordFilter& filter) {
  const u32 series_node = block->data2;
  if (cycles::find_q(series_node)) return;
  cycles::push(series_node);
  const SeriesBuffer* s = memory::series_of(series_node);
  Cell* const end = arena::as<Cell>(s->tail);
  for (Cell* c = arena::as<Cell>(s->offset) + series::head_index(block); c < end; ++c) {
    const u32 t = type_of(c);
    if (bindable_word(t)) {
      // In a context that answers self, the word self gets the node and no index; get_address_in
      // then answers the owner cell for it.
      if (self && t == TYPE_WORD && self_symbol(c->data2)) {
        c->data1 = node;
        c->data3 = kNoWordIndex;
      } else if (filter.may_hold(c->data2)) {
        bind_word(node, c);
      }
    } else if (block::any_block_q(t)) {
      bind_filtered(c, node, self, filter);
    }
  }
  cycles::pop();
}

}  // namespace

Cell* cell(addr_t node) { return arena::as<Cell>(memory::series_of(node)->offset); }
Cell* owner(addr_t node) { return cell(node) + 1; }

addr_t global() { return global_node; }

void init_global() {
  global_node = create(kGlobalSlots, false, false, 0, PLAIN);
  collector::set_root(collector::Root::global_context, &mark_global);
}

addr_t create(i32 slots, bool on_stack, bool self, addr_t prototype, u32 kind) {
  // A context always has at least one slot.
  if (slots < 1) slots = 1;
  // Both nodes are rooted because each later allocation may move them.
  NodeRoot keep_prototype(prototype);
  addr_t node = memory::alloc_cells(2);
  NodeRoot keep(node);
  // Cell 0 becomes the context! cell and cell 1 the owner, both unset until set.
  for (int i = 0; i < 2; ++i) {
    *series::alloc_tail_cell(memory::buffer_of(node)) = Cell{TYPE_UNSET, 0, 0, 0};
  }
  // With a prototype the word table starts as a copy of the prototype's; its word cells still
  // name the prototype until the caller re-points them.
  Cell source = prototype ? *cell(prototype) : Cell{TYPE_NONE, 0, 0, 0};
  const addr_t table =
      low_hashtable::init(slots, &source, hashtable_kind::words, prototype ? 2 : 0);
  // Marked as a stack context until its values exist, so that the collector reaches the table.
  *cell(node) = Cell{TYPE_CONTEXT | kOnStack, table, 0, 0};
  u32 header = TYPE_CONTEXT;
  if (on_stack) {
    header |= kOnStack;
  } else {
    // The values block is allocated only after the table, and payload 2 is written once it exists.
    const addr_t values = memory::alloc_unset_cells(slots);
    cell(node)->data2 = values;
  }
  // Kind goes into bits 11-12: OBJECT (2) becomes 0x1000.
  header |= (kind << kKindShift) & kKindMask;
  if (self) header |= kSelf;
  // Written last; for a heap context this drops the temporary on-stack flag set above.
  cell(node)->header = header;
  return node;
}

i32 word_count(addr_t node) { return count_cells(word_block(node)); }
Cell* get_word_at(addr_t node, i32 i) { return words_of(node) + i; }
Cell* get_first_word(const Cell* value) { return get_word_at(value->data1, 0); }
Cell* value_at(addr_t node, i32 i) {
  return arena::as<Cell>(memory::series_of(cell(node)->data2)->offset) + i;
}

Cell* get_local(addr_t node, i32 i) {
  const Cell* c = cell(node);
  // Payload 2 of 0 means no call of the owner is running, so the stack values do not exist.
  if (c->data2 == 0) fail(script_error::not_defined, get_word_at(node, i));
  if (c->header & kOnStack) return stack_value(c, i);
  return value_at(node, i);
}

// Answers the value index held in the found word's payload 3, or -1 when the table has no such
// word.
i32 find_word(addr_t node, i32 symbol, bool case_insensitive) {
  const i32 e =
      low_hashtable::get_ctx_word(cell(node)->data1, symbol, case_insensitive, 0, nullptr);
  return e < 0 ? -1 : static_cast<i32>(get_word_at(node, e)->data3);
}

// The node is passed to the table lookup; index receives payload 3 of the word at entry even when
// found is negative, and add_word uses that as the index of a word just added.
i32 find_word_ex(addr_t node, i32 symbol, bool case_insensitive, i32* index) {
  NodeRoot keep(node);
  i32 entry = -1;
  const i32 found =
      low_hashtable::get_ctx_word(cell(node)->data1, symbol, case_insensitive, node, &entry);
  *index = static_cast<i32>(get_word_at(node, entry)->data3);
  return found < 0 ? -1 : *index;
}

// Matches case-insensitively. A new word in a heap context gets an unset value so the values block
// stays one cell per word; a stack context gets no value cell.
i32 add_word(addr_t node, const Cell* word) {
  NodeRoot keep(node);
  i32 index = -1;
  if (find_word_ex(node, static_cast<i32>(word->data2), true, &index) < 0 &&
      !(cell(node)->header & kOnStack)) {
    append_unset_value(node);
  }
  return index;
}

void set_by_word(addr_t node, const Cell* word, const Cell* value) {
  // The value is copied into a rooted local first, since add_word may allocate and move the
  // source.
  Cell v = *value;
  CellRoot keep_value(v);
  NodeRoot keep(node);
  const i32 i = add_word(node, word);
  *value_at(node, i) = v;
}

// An existing word, in any case variant, keeps its value.
void add_word_value(addr_t node, const Cell* word, const Cell* value) {
  if (find_word(node, static_cast<i32>(word->data2), true) >= 0) return;
  set_by_word(node, word, value);
}

Cell add_global_word(i32 symbol, bool case_insensitive, bool keep_variant) {
  i32 index = -1;
  // Counted before the lookup, so entries is the position a new word takes in the table.
  const i32 entries = word_count(global_node);
  const bool existed = find_word_ex(global_node, symbol, case_insensitive, &index) >= 0;
  const addr_t node = global_node;  // current again after the allocation
  // find_word_ex gives the value index, not the table entry, so the entry is looked up again to
  // copy the word cell.
  if (existed) {
    const i32 entry = low_hashtable::get_ctx_word(cell(node)->data1, symbol, case_insensitive, 0,
                                                  nullptr);
    Cell found = *get_word_at(node, entry);
    // With keep_variant, a case-insensitive hit answers the spelling asked for, not the stored
    // one.
    if (case_insensitive && keep_variant && static_cast<i32>(found.data2) != symbol) {
      found.data2 = static_cast<u32>(symbol);
    }
    return found;
  }
  Cell* added = get_word_at(node, entries);
  // A word whose symbol is an alias takes the value index found for its resolved symbol.
  if (symbol_table::alias_of(symbol) > 0) {
    added->data3 = static_cast<u32>(find_word(node, symbol_table::resolve(symbol), true));
  }
  const Cell result = *added;
  append_unset_value(node);
  return result;
}

Cell add_global(i32 symbol) { return add_global_word(symbol, false, true); }

// Payload 1 of the spec is its head index. Words of the four word types are added
// case-insensitively, once each.
addr_t make_from_spec(const Cell* spec, bool on_stack, bool self, u32 kind) {
  Cell s = *spec;
  CellRoot keep_spec(s);
  const i32 head = static_cast<i32>(s.data1);
  const i32 n = count_cells(s.data2);
  // One slot per cell from the head, enough even when every cell is a distinct word.
  addr_t node = create(n - head, on_stack, self, 0, kind);
  NodeRoot keep(node);
  for (i32 i = head; i < n; ++i) {
    const Cell c = *(arena::as<Cell>(memory::series_of(s.data2)->offset) + i);
    const u32 t = type_of(&c);
    if (t == TYPE_WORD || t == TYPE_GET_WORD || t == TYPE_LIT_WORD || t == TYPE_REFINEMENT) {
      i32 index = -1;
      find_word_ex(node, static_cast<i32>(c.data2), true, &index);
    }
  }
  // The values tail is cut to one cell per word. For example, a 5-cell spec naming 3 distinct
  // words allocates 5 cells and keeps 3.
  if (!on_stack) {
    SeriesBuffer* values = memory::series_of(cell(node)->data2);
    values->tail = values->offset + static_cast<u32>(word_count(node)) * sizeof(Cell);
  }
  return node;
}

// An unmatched word is left as it was, and -1 is answered.
i32 bind_word(addr_t node, Cell* word) {
  const i32 i = find_word(node, static_cast<i32>(word->data2), true);
  if (i >= 0) {
    word->data1 = node;
    word->data3 = static_cast<u32>(i);
  }
  return i;
}

// Builds the filter once; it stays valid because binding allocates nothing.
Cell* bind(Cell* block, addr_t node, bool self) {
  bind_filtered(block, node, self, WordFilter(node));
  return block;
}

bool collect_set_words(addr_t node, Cell* block) {
  NodeRoot keep(node);
  const i32 before = word_count(node);
  const i32 n = count_cells(block->data2);
  // A head beyond the tail is clamped to the tail, which collects nothing.
  if (static_cast<i32>(block->data1) > n) block->data1 = static_cast<u32>(n);
  Cell b = *block;
  CellRoot keep_block(b);
  // The block is re-read from its node on each step because add_word may allocate and move the
  // cells.
  for (i32 i = static_cast<i32>(b.data1); i < count_cells(b.data2); ++i) {
    const Cell c = *(arena::as<Cell>(memory::series_of(b.data2)->offset) + i);
    if (type_of(&c) == TYPE_SET_WORD) add_word(node, &c);
  }
  // True only when at least one new word was added.
  return word_count(node) > before;
}

Cell* get_address_in(const Cell* word, addr_t node) {
  const i32 index = static_cast<i32>(word->data3);
  if (index < 0 || node == 0) {
    // A negative index is valid only for the self word of a context, which resolves to the owner
    // cell; everything else unbound fires no-value.
    if (index < 0 && node && self_symbol(word->data2)) return owner(word->data1);
    fail(script_error::no_value, word);
  }
  const Cell* c = cell(node);
  if (c->header & kOnStack) {
    if (c->data2 == 0) fail(script_error::not_in_context, word);
    return stack_value(c, index);
  }
  // A word bound before its heap value cell was added has no value yet.
  if (index >= count_cells(c->data2)) fail(script_error::no_value, word);
  return value_at(node, index);
}

Cell* get_address(const Cell* word) { return get_address_in(word, word->data1); }

Cell* get_slot(i32 symbol, addr_t node) {
  // A stack context's words are searched in the global context instead.
  if (cell(node)->header & kOnStack) node = global_node;
  const i32 i = find_word(node, symbol, true);
  return i < 0 ? nullptr : value_at(node, i);
}

// The new context starts from a copy of the old word table. Its words are re-pointed to the new
// node, and the value then refers to the clone.
addr_t clone(Cell* value, u32 kind) {
  const addr_t old = value->data1;
  const Cell* c = cell(old);
  const addr_t node = create(word_count(old), (c->header & kOnStack) != 0,
                             (c->header & kSelf) != 0, old, kind);
  for (i32 i = 0, n = word_count(node); i < n; ++i) get_word_at(node, i)->data1 = node;
  // The heap values tail is set to one cell per copied word.
  if (!(cell(node)->header & kOnStack)) {
    SeriesBuffer* values = memory::series_of(cell(node)->data2);
    values->tail = values->offset + static_cast<u32>(word_count(node)) * sizeof(Cell);
  }
  value->data1 = node;
  return node;
}

void probe::set_stack_values(addr_t node, const Cell* first) {
  // Stored as the slot number plus one so that 0 means no running call; first at bottom gives 1.
  cell(node)->data2 = first ? static_cast<u32>(first - stack::record.bottom) + 1 : 0;
}

void init() {
  datatype::register_(TYPE_CONTEXT, 0, "context!", datatype::entries({}, datatype::absent));
}

}  // namespace zel::context

namespace zel::low_context {

using context::cell;

Cell* set_in(Cell* word, const Cell* value, addr_t node, bool fire_event) {
  Cell v = *value;
  CellRoot keep_value(v);
  NodeRoot keep(node);
  i32 index = static_cast<i32>(word->data3);
  // An unbound word is looked up case-sensitively and added when absent. Its index is written back
  // only when the word cell lives on the stack or was found, since a word cell elsewhere may be
  // moved by the add.
  if (index < 0) {
    index = context::find_word(node, static_cast<i32>(word->data2), false);
    if (index < 0) {
      const Cell w = *word;
      const bool in_stack = word >= stack::record.bottom && word < stack::record.end;
      index = context::add_word(node, &w);
      if (!in_stack) word = nullptr;
    }
    if (word) word->data3 = static_cast<u32>(index);
  }
  Cell* c = cell(node);
  if (c->header & context::kOnStack) {
    if (c->data2 == 0) {
      // When the word cell was dropped, the error names a word rebuilt from node and index.
      const Cell w = word ? *word : Cell{TYPE_WORD, node, 0, static_cast<u32>(index)};
      fire(ErrorCategory::script, script_error::not_defined, &w);
    }
    Cell* slot = stack::record.bottom + (c->data2 - 1) + index;
    *slot = v;
    return slot;
  }
  // Marks the object's word as assigned on every store, whether or not an event fires.
  if (context::kind_of(c) == context::OBJECT) {
    context::get_word_at(node, index)->header |= context::kAssigned;
  }
  const Cell owner = *context::owner(node);
  // Only object contexts whose owner has a nonzero payload 3 notify on set. The old value is kept
  // rooted for the handler, and the slot is looked up again afterwards because the handler may
  // allocate.
  if (fire_event && context::kind_of(c) == context::OBJECT && owner.data3 != 0) {
    Cell old = *context::value_at(node, index);
    CellRoot keep_old(old);
    *context::value_at(node, index) = v;
    const Cell w = Cell{TYPE_WORD, node, context::get_word_at(node, index)->data2,
                        static_cast<u32>(index)};
    object::fire_on_set(&owner, &w, &old, &v);
    return context::value_at(node, index);
  }
  Cell* slot = context::value_at(node, index);
  *slot = v;
  return slot;
}

}  // namespace zel::low_context
